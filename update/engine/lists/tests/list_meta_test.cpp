// The [meta] section of index files and lists, and the times it holds: read from
// a parsed file, written into a file's bytes by its signer. No network.
#include "update/engine/lists/list_meta.h"

#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "update/engine/lists/profile_file.h"
#include "update/engine/lists/utc_time.h"

namespace {

using namespace std::chrono;
using update::ListMeta;
using update::MetaReading;
using update::ProfileFile;
using update::readListMeta;
using update::utcTimeFromText;
using update::utcTimeText;
using update::withListMeta;

sys_seconds at(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    return sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + seconds(ss);
}

TEST(UtcTime, ReadsTheOneFormAndWritesItBack) {
    const struct {
        const char* text;
        sys_seconds time;
    } cases[] = {
        {"2027-01-31T00:00:00Z", at(2027, 1, 31)},
        {"1970-01-01T00:00:00Z", sys_seconds{}},
        {"2028-02-29T23:59:59Z", at(2028, 2, 29, 23, 59, 59)},
        {"9999-12-31T23:59:59Z", at(9999, 12, 31, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utcTimeFromText(c.text), c.time) << c.text;
        EXPECT_EQ(utcTimeText(c.time), c.text);
    }
}

TEST(UtcTime, RefusesEveryOtherSpelling) {
    for (const char* text : {
             "",
             "2027-01-31",                // no time
             "2027-01-31T00:00:00",       // no zone: local time would differ by place
             "2027-01-31T00:00:00+08:00", // an offset
             "2027-01-31 00:00:00Z",      // blank for T
             "2027-01-31t00:00:00z",      // lower case
             "2027-1-31T00:00:00Z",       // digits missing
             "2027-01-31T00:00:00.5Z",    // fractions
             " 2027-01-31T00:00:00Z",     // blanks
             "2027-01-31T00:00:00Z ",
             "2027-02-29T00:00:00Z", // not a leap year
             "2027-04-31T00:00:00Z", // April has 30 days
             "2027-13-01T00:00:00Z",
             "2027-00-01T00:00:00Z",
             "2027-01-00T00:00:00Z",
             "2027-01-31T24:00:00Z",
             "2027-01-31T23:60:00Z",
             "2027-01-31T23:59:60Z", // leap seconds are not counted by the clock either
             "1969-12-31T23:59:59Z", // before the clock's epoch
             "+2027-01-31T00:00:00Z",
             "2027-01-31T00:00:0xZ",
             "20270-01-31T00:00:00Z",
         }) {
        EXPECT_EQ(utcTimeFromText(text), std::nullopt) << text;
    }
}

TEST(UtcTime, TextOfTimesOutsideItsYearsIsClamped) {
    EXPECT_EQ(utcTimeText(at(1960, 5, 1)), "1970-01-01T00:00:00Z");
    EXPECT_EQ(utcTimeText(at(12000, 1, 1)), "9999-12-31T23:59:59Z");
}

// A list (GBK, CRLF) with one entry and the [meta] lines given.
std::string listWithMeta(const std::string& metaLines) {
    return "[list0]\r\naction=0\r\n[meta]\r\n" + metaLines;
}

const std::string kUrl = "http://127.0.0.1/list.ini";

TEST(ListMetaReading, ReadsAllThreeKeysOrNamesTheFirstThatFails) {
    using State = MetaReading::State;
    const struct {
        const char* name;
        std::string file;
        State state;
        std::string key;
    } cases[] = {
        {"complete",
         listWithMeta("url=" + kUrl + "\r\nserial=7\r\nexpires=2027-01-31T00:00:00Z\r\n"),
         State::Complete, ""},
        {"names compare without case",
         "[META]\r\nURL=" + kUrl + "\r\nSerial=7\r\nExpires=2027-01-31T00:00:00Z\r\n",
         State::Complete, ""},
        {"no section", "[list0]\r\naction=0\r\n", State::Missing, "url"},
        // [config] is the index's table of versions: a key there is a version, not meta.
        {"keys in config", "[config]\r\nurl=" + kUrl + "\r\nserial=7\r\n", State::Missing, "url"},
        {"url empty", listWithMeta("url=\r\nserial=7\r\nexpires=2027-01-31T00:00:00Z\r\n"),
         State::Missing, "url"},
        {"serial missing", listWithMeta("url=" + kUrl + "\r\nexpires=2027-01-31T00:00:00Z\r\n"),
         State::Missing, "serial"},
        {"serial negative",
         listWithMeta("url=" + kUrl + "\r\nserial=-1\r\nexpires=2027-01-31T00:00:00Z\r\n"),
         State::Invalid, "serial"},
        {"serial beyond 64 bits",
         listWithMeta("url=" + kUrl +
                      "\r\nserial=18446744073709551616\r\nexpires=2027-01-31T00:00:00Z\r\n"),
         State::Invalid, "serial"},
        {"serial with text", listWithMeta("url=" + kUrl + "\r\nserial=7a\r\nexpires=2027\r\n"),
         State::Invalid, "serial"},
        {"expires missing", listWithMeta("url=" + kUrl + "\r\nserial=7\r\n"), State::Missing,
         "expires"},
        {"expires a date only",
         listWithMeta("url=" + kUrl + "\r\nserial=7\r\nexpires=2027-01-31\r\n"), State::Invalid,
         "expires"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MetaReading reading = readListMeta(ProfileFile::fromBytes(c.file));
        EXPECT_EQ(reading.state, c.state);
        EXPECT_EQ(reading.key, c.key);
        if (c.state == State::Complete) {
            EXPECT_EQ(reading.meta, (ListMeta{kUrl, 7, at(2027, 1, 31)}));
        }
    }
}

TEST(ListMetaReading, TheLargestSerialAndAUrlInTheFilesEncodingRead) {
    const std::string file = platform::legacyFromUtf8(
        "[meta]\r\nurl=http://127.0.0.1/游戏/list.ini\r\nserial=18446744073709551615\r\n"
        "expires=2027-01-31T00:00:00Z\r\n");
    const MetaReading reading = readListMeta(ProfileFile::fromBytes(file));
    ASSERT_EQ(reading.state, MetaReading::State::Complete);
    EXPECT_EQ(reading.meta.url, "http://127.0.0.1/游戏/list.ini");
    EXPECT_EQ(reading.meta.serial, 18446744073709551615u);
}

const ListMeta kMeta{"http://127.0.0.1/游戏/list.ini", 12, at(2027, 1, 31)};
// What withListMeta appends for kMeta, in UTF-8 with CR LF.
const std::string kMetaLines = "[meta]\r\nurl=http://127.0.0.1/游戏/list.ini\r\nserial=12\r\n"
                               "expires=2027-01-31T00:00:00Z\r\n";

TEST(ListMetaWriting, ReplacesEveryMetaSectionAndKeepsTheRestByteForByte) {
    const std::string gbkList = platform::legacyFromUtf8(
        "; 发布者的注释\r\n[list0]\r\naction=2\r\nsrcfile=http://127.0.0.1/a.zip\r\n"
        "destfile=游戏\\a.zip\r\n[list1]\r\naction=0\r\n");
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"GBK with CR LF", gbkList, gbkList + platform::legacyFromUtf8(kMetaLines)},
        {"signed before: the old section goes",
         gbkList + "[meta]\r\nurl=http://old/\r\nserial=3\r\nexpires=2020-01-01T00:00:00Z\r\n",
         gbkList + platform::legacyFromUtf8(kMetaLines)},
        // A second section of the name would be ignored by readers, but should not
        // stay to mislead a person reading the file.
        {"sections in any case, anywhere",
         "[Meta]\r\nserial=1\r\n[list0]\r\naction=0\r\n [META] \r\nurl=x\r\n",
         "[list0]\r\naction=0\r\n" + platform::legacyFromUtf8(kMetaLines)},
        {"LF only", "[list0]\naction=0\n",
         "[list0]\naction=0\n[meta]\nurl=" + platform::legacyFromUtf8("http://127.0.0.1/游戏/") +
             "list.ini\nserial=12\nexpires=2027-01-31T00:00:00Z\n"},
        {"no line end at the end", "[list0]\r\naction=0",
         "[list0]\r\naction=0\r\n" + platform::legacyFromUtf8(kMetaLines)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[list0]\r\naction=0\r\n",
         "\xEF\xBB\xBF[list0]\r\naction=0\r\n" + kMetaLines},
        {"UTF-8 signed before, meta first", "\xEF\xBB\xBF[meta]\r\nserial=1\r\n[list0]\r\n",
         "\xEF\xBB\xBF[list0]\r\n" + kMetaLines},
        {"empty file", "", platform::legacyFromUtf8(kMetaLines)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> written = withListMeta(c.before, kMeta);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, c.after);
        const MetaReading reading = readListMeta(ProfileFile::fromBytes(*written));
        EXPECT_EQ(reading.state, MetaReading::State::Complete);
        EXPECT_EQ(reading.meta, kMeta);
    }
}

TEST(ListMetaWriting, RefusesWhatTheFileCannotHold) {
    // A character GBK does not have, in a file without a byte-order mark.
    EXPECT_EQ(withListMeta("[list0]\r\naction=0\r\n",
                           {"http://127.0.0.1/\xF0\x9F\x8E\xAE.ini", 1, at(2027, 1, 31)}),
              std::nullopt);
    EXPECT_EQ(withListMeta("\xFF\xFE[\0l\0", kMeta), std::nullopt);
    EXPECT_EQ(withListMeta("\xFE\xFF\0[\0l", kMeta), std::nullopt);
    // A line break in the URL would end the key early and start another.
    EXPECT_EQ(withListMeta("", {"http://127.0.0.1/a\r\nserial=99", 1, at(2027, 1, 31)}),
              std::nullopt);
}

} // namespace
