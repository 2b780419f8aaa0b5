/*
 * Builds each status line of a send as a UTF-8 string. Paths and server names pass through
 * AnsiToUtf8, numbers through std::to_string, and the markers map to the constants in the header.
 * serverReplyLine flattens a reply of any number of lines into one line. It passes that line
 * through platform::terminalSafe before deciding on the prefix.
 */
#include "status_text.h"

#include "ansi_text.h"
#include "platform/terminal_text.h"

namespace crash_mail {

std::string attachmentMissingLine(std::string_view path) {
    return "发送的附件: " + AnsiToUtf8(path) + " 没有找到。";
}

std::string lookingUpLine(std::string_view server, std::uint16_t port) {
    return "得到 " + AnsiToUtf8(server) + " 的地址信息,端口 " + std::to_string(port);
}

std::string greetingFailedLine(int code) {
    return "从 SMTP 服务器获取欢迎信息失败 (接收到的错误码: " + std::to_string(code) + ")。";
}

std::string attachmentUnreadableLine(std::string_view path) {
    return "附件 " + AnsiToUtf8(path) + " BASE64编码错误";
}

// kEnd yields empty here because its line depends on the result, which only endMarkerText knows.
std::string_view markerText(StatusMarker marker) {
    switch (marker) {
    case StatusMarker::kNone:
        return {};
    case StatusMarker::kSendingAttachments:
        return kAttachmentsMarker;
    case StatusMarker::kCancelled:
        return kCancelMarker;
    case StatusMarker::kEnd:
        return {};
    }
    // Reached only for a value outside the listed enumerators, such as one made by a cast; it also
    // yields no line.
    return {};
}

std::string_view endMarkerText(SendResult result) {
    return result == SendResult::kSent ? kSuccessMarker : kFailureMarker;
}

std::string_view resultLine(SendResult result) {
    return result == SendResult::kSent ? kMailSucceeded : kMailBroken;
}

std::string endLine(SendResult result) {
    // Readers of these lines know the numbers: 0 sent, 2 failed.
    constexpr int kSentCode = 0;
    constexpr int kFailedCode = 2;
    return "发送数据错误: " +
           std::to_string(result == SendResult::kSent ? kSentCode : kFailedCode) + "。";
}

std::string badServerLine(std::string_view server) {
    return "服务器地址 " + AnsiToUtf8(server) + " 无效。";
}

std::string tlsFailedLine(std::string_view reason) {
    return "TLS 加密连接失败: " + std::string(reason);
}

std::string messageTooLargeLine(std::uint64_t messageSize, std::uint64_t limit) {
    return "邮件大小 " + std::to_string(messageSize) + " 字节，超过服务器允许的 " +
           std::to_string(limit) + " 字节，邮件未发送。";
}

} // namespace crash_mail

namespace crash_mail {

// Example: "250-a\r\n250 b\r\n" splits into "250-a" and "250 b", which join as "250-a 250 b".
// Empty lines are skipped, so a reply of only line breaks gives an empty line.
std::string serverReplyLine(std::string_view reply) {
    std::string joined;
    while (!reply.empty()) {
        const auto end = reply.find('\n');
        std::string_view line = reply.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            joined += joined.empty() ? "" : " ";
            joined += line;
        }
        // Without a further LF, `end` is npos and substr took the whole rest. Dropping the whole
        // rest is what ends the loop.
        reply.remove_prefix(end == std::string_view::npos ? reply.size() : end + 1);
    }
    std::string safe = platform::terminalSafe(joined, platform::LineBreaks::Replace);
    // The bracket check runs on the text after terminalSafe, so it judges the line exactly as it
    // will be shown.
    return safe.starts_with('[') ? "服务器回复: " + safe : safe;
}

std::string attachmentNotAFileLine(std::string_view path) {
    return "附件 " + AnsiToUtf8(path) + " 不是可读取的文件。";
}

} // namespace crash_mail
