#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "send_result.h"
#include "send_status.h"

namespace crash_mail {

// The status lines and markers of a crash mail, in the order in which they can
// occur. They never leave the process: the progress display shows them and reacts
// to the markers.

constexpr std::string_view kMailStarting = "开始发送邮件";
std::string attachmentMissingLine(std::string_view path); // "发送的附件: %s 没有找到。"
std::string lookingUpLine(std::string_view server, std::uint16_t port);
constexpr std::string_view kLookupFailed = "得到服务器信息出错！";
constexpr std::string_view kConnected = "连接成功。";
std::string greetingFailedLine(int code);
constexpr std::string_view kGreeting = "发送 HELO";
constexpr std::string_view kAuthenticating = "发送 服务器验证信息。";
constexpr std::string_view kSendingEnvelope = "发送发送者和接收者信息";
constexpr std::string_view kSendingHeader = "开始发送邮件标题。";
constexpr std::string_view kSendingText = "开始发送邮件内容。";
constexpr std::string_view kSendingAttachments = "邮件附件正在传输中...";
constexpr std::string_view kAttachmentsMarker = "[status_sendattr]";
std::string attachmentUnreadableLine(std::string_view path); // "附件 %s BASE64编码错误"
constexpr std::string_view kDataAccepted = "发送邮件结束消息。";
constexpr std::string_view kMailComplete = "邮件发送完成。";
// "发送数据错误: %d。" with 0 after a success and 2 after a failure, the codes the
// client has always shown there.
std::string endLine(SendResult result);
constexpr std::string_view kMailSucceeded = "发送成功。";
constexpr std::string_view kMailBroken = "出现了严重的错误。";
// The line after the dialogue: kMailSucceeded or kMailBroken.
std::string_view resultLine(SendResult result);

// The send's end as the session posts it, and the user's cancellation.
constexpr std::string_view kSuccessMarker = "[status_success]";
constexpr std::string_view kFailureMarker = "[status_failed]";
constexpr std::string_view kCancelMarker = "[cancelled_by_user]";

// The line of the end marker: kSuccessMarker or kFailureMarker.
std::string_view endMarkerText(SendResult result);

// The line that shows `marker` in the list: one of the texts above, empty for
// StatusMarker::kNone and for StatusMarker::kEnd, whose line is endMarkerText.
std::string_view markerText(StatusMarker marker);

// The server field cannot be read: empty host, a port outside 1 to 65535, or
// unbalanced brackets.
std::string badServerLine(std::string_view server); // "服务器地址 %s 无效。"
constexpr std::string_view kStartingTls = "开始 TLS 加密连接。";
// The TLS handshake or the server's certificate failed; `reason` says why.
std::string tlsFailedLine(std::string_view reason); // "TLS 加密连接失败: %s"
// A login is due on a connection without TLS and the job does not allow that.
constexpr std::string_view kPlaintextLoginRefused =
    "服务器没有提供 STARTTLS 加密连接：密码不以明文发送，邮件未发送。";
// The server announced a size limit (SIZE) below the message's size, in octets.
std::string messageTooLargeLine(std::uint64_t messageSize, std::uint64_t limit);

} // namespace crash_mail

namespace crash_mail {

// A server's reply as a status line: one line however many the reply had (joined by
// blanks), control characters other than tab as "?" so that no escape sequence
// reaches a terminal, and a reply that begins with "[" prefixed with "服务器回复: ",
// so that no server can post a line that reads as one of the markers above.
std::string serverReplyLine(std::string_view reply);

// An attachment that is there but is no regular file the sender may read (a
// folder, a FIFO, a device, no permission): refused before connecting.
std::string attachmentNotAFileLine(std::string_view path); // "附件 %s 不是可读取的文件。"

} // namespace crash_mail
