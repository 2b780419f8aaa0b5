/*
 * Tests the header-field helpers. The Date field is checked in fixed time zones set through TZ,
 * and message IDs for uniqueness and for the domain taken from the sender. The Subject is checked
 * for when it becomes folded UTF-8 encoded words, and attachment names for quoting and
 * percent-encoding. ZoneOverride sets TZ for one scope and restores it, and decodedSubject undoes
 * the Subject encoding for comparison.
 */
#include "crash_sender/mail/header_fields.h"

#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "python_server.h"

namespace crash_mail {
namespace {

// Sets TZ for one test and restores it.
class ZoneOverride {
public:
    // The old value is kept so the destructor can restore it. m_hadOld tells an unset TZ from one
    // set to an empty value. tzset makes the local-time functions take up the new zone.
    explicit ZoneOverride(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
            m_hadOld = true;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Restores TZ exactly as it was found: the saved value, or unset when there was none.
    ~ZoneOverride() {
        if (m_hadOld) {
            ::setenv("TZ", m_old.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::string m_old;
    bool m_hadOld = false;
};

TEST(HeaderFields, DateIsLocalTimeWithItsOffset) {
    constexpr std::time_t kMoment = 1736211903; // 2025-01-07 01:05:03 UTC
    // POSIX TZ signs are inverted. "CST-8" is 8 hours east: 01:05:03 UTC becomes 09:05:03 +0800.
    // "NST3:30" is 3:30 west: 01:05:03 UTC becomes 21:35:03 on the day before, -0330.
    const std::pair<const char*, const char*> cases[] = {
        {"UTC0", "Tue, 07 Jan 2025 01:05:03 +0000"},
        {"CST-8", "Tue, 07 Jan 2025 09:05:03 +0800"},
        {"NST3:30", "Mon, 06 Jan 2025 21:35:03 -0330"},
    };
    for (const auto& [zone, date] : cases) {
        SCOPED_TRACE(zone);
        // Built inside the loop, so each case's zone is undone before the next case starts.
        const ZoneOverride override(zone);
        EXPECT_EQ(rfc5322Date(kMoment), date);
    }
}

TEST(HeaderFields, MessageIdsAreUniqueAndNameTheSendersDomain) {
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        // A thousand IDs for the same sender must all differ, since the set keeps duplicates only
        // once.
        ids.insert(uniqueMessageId("crash@lobby.example"));
    }
    EXPECT_EQ(ids.size(), 1000U);
    // The domain follows the '@', also inside a display form. Without an '@' it is
    // "crash-sender.invalid". A quote ends the domain, so "a@b\"c <x>" gives "@b>".
    const std::pair<const char*, const char*> cases[] = {
        {"crash@lobby.example", "@lobby.example>"},
        {"Crash <crash@lobby.example>", "@lobby.example>"},
        {"no-domain", "@crash-sender.invalid>"},
        {"a@b\"c <x>", "@b>"},
    };
    for (const auto& [from, end] : cases) {
        SCOPED_TRACE(from);
        const std::string id = uniqueMessageId(from);
        EXPECT_TRUE(id.starts_with('<')) << id;
        EXPECT_TRUE(id.ends_with(end)) << id;
        EXPECT_EQ(id.find_first_of(" \"\r\n"), std::string::npos) << id;
    }
}

// Decodes the "=?UTF-8?B?...?=" words of a folded Subject header line by line.
std::string decodedSubject(const std::string& header, std::size_t& longestLine) {
    std::string text;
    longestLine = 0;
    for (std::size_t start = 0; start < header.size();) {
        const auto end = header.find("\r\n", start);
        std::string line = header.substr(start, end - start);
        longestLine = std::max(longestLine, line.size());
        // Drops everything up to and including the 10 characters of "=?UTF-8?B?".
        line.erase(0, line.find("=?UTF-8?B?") + 10);
        EXPECT_TRUE(line.ends_with("?=")) << line;
        text += testing::base64Decode(line.substr(0, line.size() - 2));
        start = end + 2;
    }
    return text;
}

TEST(HeaderFields, SubjectIsEncodedWhenItIsNotShortPlainAscii) {
    // Short plain ASCII, and even an empty subject, stay unencoded.
    EXPECT_EQ(subjectHeader("report.dmp"), "Subject: report.dmp\r\n");
    EXPECT_EQ(subjectHeader(""), "Subject: \r\n");
    std::string longChinese;
    for (int i = 0; i < 40; ++i) {
        longChinese += "崩溃报告";
    }
    // Each of these needs encoding: non-ASCII text, 160 Chinese characters, text that imitates an
    // encoded word, 80 ASCII characters, and a tab.
    const std::string cases[] = {"崩溃.dmp", longChinese, "a =?UTF-8?B?QQ==?= b",
                                 std::string(80, 'x'), "tab\there"};
    for (const auto& subject : cases) {
        SCOPED_TRACE(subject);
        const std::string header = subjectHeader(subject);
        ASSERT_TRUE(header.starts_with("Subject: =?UTF-8?B?")) << header;
        ASSERT_TRUE(header.ends_with("?=\r\n")) << header;
        std::size_t longest = 0;
        EXPECT_EQ(decodedSubject(header, longest), subject);
        // No folded line may exceed 76 characters.
        EXPECT_LE(longest, 76U);
    }
}

// The fault: a quote in the file name ended the quoted value, and what followed
// became parameters of the writer's choosing.
TEST(HeaderFields, AttachmentNamesAreQuotedOrEncoded) {
    struct Case {
        const char* name;
        const char* nameParameter;
        const char* filenameParameter;
    };
    // A plain ASCII name with a blank gets only a quoted filename. A quote or backslash gets a
    // backslash-escaped name and a percent-encoded filename*, with the blank as %20. Each
    // non-ASCII character in name becomes one "_". "%;*'" stays inside the quoted filename.
    const Case cases[] = {
        {"report 1.dmp", "", "; filename=\"report 1.dmp\""},
        {"report.txt\"; filename=\"evil.exe", "; name=\"report.txt\\\"; filename=\\\"evil.exe\"",
         "; filename*=UTF-8''report.txt%22%3B%20filename%3D%22evil.exe"},
        {"a\\b", "; name=\"a\\\\b\"", "; filename*=UTF-8''a%5Cb"},
        {"崩溃 1.dmp", "; name=\"__ 1.dmp\"", "; filename*=UTF-8''%E5%B4%A9%E6%BA%83%201.dmp"},
        {"100%;*'.log", "", "; filename=\"100%;*'.log\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parameters = attachmentNameParameters(c.name);
        EXPECT_EQ(parameters.nameParameter, c.nameParameter);
        EXPECT_EQ(parameters.filenameParameter, c.filenameParameter);
    }
}

} // namespace
} // namespace crash_mail
