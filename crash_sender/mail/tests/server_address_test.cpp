// The server field of a crash report: host, optional port, IPv6 literals.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crash_sender/mail/send_status.h"
#include "crash_sender/mail/server_address.h"
#include "crash_sender/mail/smtp_send_mail.h"
#include "crash_sender/mail/status_text.h"

namespace crash_mail {
namespace {

TEST(ServerAddressTest, ReadsHostAndPortOrRefusesTheField) {
    struct Case {
        const char* text;
        std::optional<ServerAddress> expected;
    };
    // A name may end in ":port". An IPv6 literal needs brackets to carry a port, so "fe80::2:25"
    // is all host with the default port. The port must be plain decimal digits from 1 to 65535,
    // leading zeros allowed, with no sign, space or overflow. A bracket must be closed, and may be
    // followed only by nothing or by ":port".
    const Case cases[] = {
        {"smtp.example.com", ServerAddress{"smtp.example.com", 25}},
        {"smtp.example.com:587", ServerAddress{"smtp.example.com", 587}},
        {"10.0.0.7:465", ServerAddress{"10.0.0.7", 465}},
        {"mail:1", ServerAddress{"mail", 1}},
        {"mail:65535", ServerAddress{"mail", 65535}},
        {"mail:00587", ServerAddress{"mail", 587}},
        {"[::1]:587", ServerAddress{"::1", 587}},
        {"[::1]", ServerAddress{"::1", 25}},
        {"::1", ServerAddress{"::1", 25}},
        {"fe80::2:25", ServerAddress{"fe80::2:25", 25}},
        {"", std::nullopt},
        {":587", std::nullopt},
        {"mail:", std::nullopt},
        {"mail:0", std::nullopt},
        {"mail:65536", std::nullopt},
        {"mail:99999999999999999999", std::nullopt},
        {"mail:-25", std::nullopt},
        {"mail:+25", std::nullopt},
        {"mail:25x", std::nullopt},
        {"mail: 25", std::nullopt},
        {"[::1]:", std::nullopt},
        {"[::1]587", std::nullopt},
        {"[::1", std::nullopt},
        {"::1]", std::nullopt},
        {"[]:25", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // 25 is the default for every case without a port.
        EXPECT_EQ(parseServerAddress(c.text, 25), c.expected);
    }
}

TEST(ServerAddressTest, DefaultPortAppliesOnlyWithoutOne) {
    EXPECT_EQ(parseServerAddress("mail", 2525), (ServerAddress{"mail", 2525}));
    EXPECT_EQ(parseServerAddress("mail:587", 2525), (ServerAddress{"mail", 587}));
}

// A server field that cannot be read is named in the lines; nothing is looked up.
TEST(ServerAddressTest, SendRefusesABadPortBeforeTheLookup) {
    MailJob job;
    job.server = "smtp.example.com:99999";
    // The lookup fails the test if it is ever called, which proves the address is refused before
    // any lookup.
    job.lookup = [](const std::string&, std::uint16_t) {
        ADD_FAILURE() << "looked up";
        return std::optional<ServerEndpoint>();
    };
    SendStatus status;
    EXPECT_EQ(SmtpSendMail(job, status), SendResult::kFailed);
    // The invalid-address line is the only line posted; even the opening line does not appear.
    EXPECT_EQ(status.TakeStatus().lines,
              std::vector<std::string>{"服务器地址 smtp.example.com:99999 无效。"});
}

} // namespace
} // namespace crash_mail
