#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Every text Update shows the user, in one place. Texts with blanks to fill hold
// "%s" or "%d", filled in order by fillMessage. The texts are the ones the lobby
// client's users know from Windows builds of Update, byte for byte; the few that
// those builds did not have are marked "ours".
namespace update::messages {

// Captions.
inline constexpr std::string_view kErrorCaption = "错误";
inline constexpr std::string_view kNoticeCaption = "提示";
inline constexpr std::string_view kCancelAllCaption = "取消更新";

// The task queue and the window.
inline constexpr std::string_view kAlreadyAdded = "抱歉,您已经添加'%s'游戏,不能重复添加";
inline constexpr std::string_view kAlreadyDownloading = "抱歉,您已经在下载'%s'游戏,不能重复下载";
inline constexpr std::string_view kCancelAllQuestion = "你确定要取消所有更新吗?";

// Index files and update lists.
inline constexpr std::string_view kUrlMissing = "更新URL(%s)文件不存在.";
inline constexpr std::string_view kOtherKeyMissing = "更新URL(%s)文件内other项配置错误.";
inline constexpr std::string_view kActionMissing = "更新URL(%s)文件内action项配置错误.";
inline constexpr std::string_view kCommandEmpty = "解析更新列表文件错误,动作有命令但命令为空.";
inline constexpr std::string_view kCommandTargetEmpty =
    "解析更新列表文件错误,动作有命令但目标文件为空.";
inline constexpr std::string_view kDownloadPathEmpty =
    "解析更新列表文件错误,动作为下载文件但文件路径为空.\n源文件: %s\n目标文件:%s";
// Ours: values longer than the buffers of Windows builds, refused rather than cut.
inline constexpr std::string_view kIndexUrlTooLong =
    "更新URL(%s)文件内%s项配置错误,网址超过%d字节.";
inline constexpr std::string_view kEntryTextTooLong = "解析更新列表文件错误,list%d的%s超过%d字节.";
// Ours: Update's directory cannot be made the current one.
inline constexpr std::string_view kEnterDirectoryFailed = "设置当前目录失败,目录:%s.错误号:%d";
// Ours: the keys "size" and "sha256" of entries that download.
inline constexpr std::string_view kEntrySizeInvalid =
    "解析更新列表文件错误,list%d的%s项不是十进制的字节数.";
inline constexpr std::string_view kEntrySha256Invalid =
    "解析更新列表文件错误,list%d的%s项不是64位小写十六进制数.";
inline constexpr std::string_view kEntryKeyWithoutDownload =
    "解析更新列表文件错误,list%d不下载文件,不能有%s项.";
// Ours: signed index files and update lists (UpdateListKey in lumgame.lcf).
inline constexpr std::string_view kListKeyInvalid =
    "lumgame.lcf内GameSet项UpdateListKey配置错误,不是Base64编码的Ed25519公钥.";
inline constexpr std::string_view kListKeyUnreadable =
    "读取lumgame.lcf失败,无法确认更新文件的签名公钥.";
inline constexpr std::string_view kSignatureMissing = "更新URL(%s)文件的签名文件%s不存在.";
inline constexpr std::string_view kSignatureUnreadable = "更新URL(%s)文件的签名文件%s格式错误.";
inline constexpr std::string_view kSignatureMismatch =
    "更新URL(%s)文件签名验证失败,文件可能已被篡改.";
// Ours: what a signed list must pin down, and the [meta] that binds a signed
// file to its URL, its publication and its time.
inline constexpr std::string_view kEntryDigestRequired =
    "解析更新列表文件错误,list%d下载文件但没有%s项,签名的更新列表必须给出每个下载的size和sha256.";
inline constexpr std::string_view kMetaMissing =
    "更新URL(%s)文件内meta项缺少%s,签名的更新文件必须有url、serial和expires.";
inline constexpr std::string_view kMetaSerialInvalid =
    "更新URL(%s)文件内meta项的serial不是十进制数.";
inline constexpr std::string_view kMetaExpiresInvalid =
    "更新URL(%s)文件内meta项的expires不是UTC时间(如2027-01-31T00:00:00Z).";
inline constexpr std::string_view kMetaUrlMismatch =
    "更新URL(%s)文件内meta项的url为%s,与下载网址不符.";
inline constexpr std::string_view kMetaExpired = "更新URL(%s)文件已于%s过期.";
inline constexpr std::string_view kMetaSerialOlder =
    "更新URL(%s)文件的序号%s低于已接受的序号%s,可能是旧文件重放.";
inline constexpr std::string_view kMetaSerialMismatch =
    "更新URL(%s)文件的序号%s与索引文件的序号%s不一致.";
inline constexpr std::string_view kSerialsUnreadable =
    "读取%s失败,无法确认更新文件的序号.\n错误信息:%s.";
inline constexpr std::string_view kSerialsNotSaved =
    "保存%s失败,无法记录更新文件的序号.\n错误信息:%s.";

// The commands of update lists.
inline constexpr std::string_view kDeleteFailed = "删除%s失败.";
inline constexpr std::string_view kMoveSourceEmpty =
    "执行更新列表文件错误,动作为移动文件但源文件路径为空.";
inline constexpr std::string_view kCopySourceEmpty =
    "执行更新列表文件错误,动作为复制文件但源文件路径为空.";
inline constexpr std::string_view kRenameSourceEmpty =
    "执行更新列表文件错误,动作为重命名但源文件路径为空.";
inline constexpr std::string_view kMoveFailed = "移动 %s 到 %s 失败.";
inline constexpr std::string_view kCopyFailed = "复制 %s 到 %s 失败.";
inline constexpr std::string_view kRenameFailed = "rename执行失败,源文件:%s,目标文件:%s.错误号:%d";
inline constexpr std::string_view kCreateDirectoryFailed =
    "CreateDirectory执行失败,目录:%s.错误号:%d";
inline constexpr std::string_view kUnknownCommand = "未知的更新命令. %s";
// Shown with the program's default caption.
inline constexpr std::string_view kProgressFunctionMissing = "动态库加载,返回文件解压进度函数失败!";
inline constexpr std::string_view kLibraryMissing = "动态库加载失败";
// Ours: paths that leave Update's directory, and DEC on what cannot be unpacked.
inline constexpr std::string_view kPathOutside = "本地文件名不能指向更新目录之外.\n文件名:%s.";
inline constexpr std::string_view kPathIsUpdateDirectory =
    "本地文件名不能指向更新目录本身.\n文件名:%s.";
inline constexpr std::string_view kPathIsSerials =
    "本地文件名不能指向更新程序的序号记录.\n文件名:%s.";
inline constexpr std::string_view kUnpackNotAFile = "解压%s失败,它不是文件.";
inline constexpr std::string_view kUnpackFailed = "解压%s失败,文件已损坏或不是压缩文件.";
inline constexpr std::string_view kUnpackNoSpace = "磁盘剩余空间不足,已停止解压%s.";

// Downloads.
inline constexpr std::string_view kNoTaskRecord = "sUpdateStruct *pupdateStruct  为 NULL.";
inline constexpr std::string_view kTempPathFailed = "获取临时文件路径出错.";
inline constexpr std::string_view kTempNameFailed = "获取临时文件名出错.";
inline constexpr std::string_view kInternetOpenFailed = "InternetOpen错误. %d.";
inline constexpr std::string_view kOpenUrlFailed = "InternetOpenUrl 错误.\n网址:%s.\n错误信息:%s.";
inline constexpr std::string_view kOpenUrlFailedNumber =
    "InternetOpenUrl 错误.\n网址:%s.\n错误号:%d.";
inline constexpr std::string_view kReadFailed = "InternetReadFile 错误.\n 错误信息:%s.";
inline constexpr std::string_view kReadFailedNumber = "InternetReadFile 错误.\n 错误号:%d.";
// Ours: what Windows builds stored as the file, or wrote over a good one.
inline constexpr std::string_view kHttpStatus =
    "InternetOpenUrl 错误.\n网址:%s.\n错误信息:HTTP %d.";
inline constexpr std::string_view kLocalOpenFailed = "无法打开本地文件.\n文件:%s.\n错误信息:%s.";
inline constexpr std::string_view kLocalWriteFailed = "写入本地文件错误.\n文件:%s.\n错误信息:%s.";
inline constexpr std::string_view kDownloadNoSpace = "磁盘剩余空间不足,已停止下载.\n文件:%s.";
inline constexpr std::string_view kDownloadTooLarge =
    "文件超过大小上限,已停止下载.\n网址:%s.\n上限:%d字节.";
// Ours: a body that is not the file the update list describes.
inline constexpr std::string_view kDownloadSizeMismatch =
    "文件大小与更新列表不符,已停止下载.\n网址:%s.\n应为:%d字节.\n实际:%s字节.";
inline constexpr std::string_view kDownloadDigestMismatch =
    "文件校验失败,与更新列表不符.\n网址:%s.\n应为SHA-256:%s.\n实际SHA-256:%s.";
// Ours: a server that answers a request for the whole file with a part of it.
inline constexpr std::string_view kDownloadUnaskedPart =
    "服务器发送了未请求的文件片段,已停止下载.\n网址:%s.";
// Ours: the speed column of a download that waits for or makes retry %d of %d.
inline constexpr std::string_view kDownloadRetrying = "重试 %d/%d";

// `text` with its "%s" and "%d" blanks filled, in order, with `values`; blanks
// beyond the values are left as they are.
std::string fillMessage(std::string_view text, std::initializer_list<std::string_view> values);

} // namespace update::messages
