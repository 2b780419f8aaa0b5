#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "smtp_dialogue.h"

namespace crash_mail::testing {

using Lines = std::vector<std::string>;

inline const std::string kEnd2 = "发送数据错误: 2。";
inline const std::string kBroken = "出现了严重的错误。";

// The dialogue's tests against the scripted server: a job with a login and a
// 5000-byte report, and the status lines a run posts.
class SmtpSendMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_report = m_folder.path() / "report.dmp";
        m_reportBytes = binaryBytes(5000, 7);
        writeFile(m_report, m_reportBytes);
    }

    MailJob job() const {
        MailJob job;
        job.subject = "report.dmp";
        job.from = "crash@example.com";
        job.to = "dev@example.com";
        job.body = "It crashed.";
        job.server = "127.0.0.1";
        job.user = "user";
        job.password = "pass";
        // The scripted server speaks no TLS: these tests of the dialogue's steps log
        // in through the user's explicit permission. Without it the login is refused
        // (login_protection_test.cpp).
        job.allowPlaintextLogin = true;
        job.attachments = {m_report.string()};
        job.connectTimeout = std::chrono::seconds(2);
        job.replyTimeout = std::chrono::seconds(1);
        return job;
    }

    // The lines of a successful run with authentication, in order.
    static Lines successLines(std::uint16_t port) {
        return {"开始发送邮件",
                "得到 127.0.0.1 的地址信息,端口 " + std::to_string(port),
                "连接成功。",
                "发送 HELO",
                "发送 服务器验证信息。",
                "发送发送者和接收者信息",
                "开始发送邮件标题。",
                "开始发送邮件内容。",
                "邮件附件正在传输中...",
                "[status_sendattr]",
                "发送邮件结束消息。",
                "邮件发送完成。",
                "发送数据错误: 0。",
                "发送成功。"};
    }

    // The first `count` lines of a successful run, then `tail`.
    static Lines linesOfFailure(std::uint16_t port, std::size_t count, const Lines& tail) {
        Lines lines = successLines(port);
        lines.resize(count);
        lines.insert(lines.end(), tail.begin(), tail.end());
        return lines;
    }

    SendRun send(const std::string& script, const MailJob& mailJob,
                 const CancelPoint* cancel = nullptr) {
        return sendThroughScript(m_folder.path(), script, mailJob, cancel);
    }

    // The port the last run used: the one in its second line.
    static std::uint16_t portOf(const SendRun& run) {
        if (run.lines.size() < 2) {
            return 0;
        }
        const auto& line = run.lines[1];
        return static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(' ') + 1)));
    }

    ScratchDirectory m_folder;
    std::filesystem::path m_report;
    std::string m_reportBytes;
};

} // namespace crash_mail::testing
