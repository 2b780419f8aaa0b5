// Finding the final response among the header blocks curl hands over.
#include "update/engine/download/response_headers.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One sequence of header lines fed to addLine in order, with the expected outcome for the final
// block.
struct HeaderCase {
    const char* name;
    std::vector<std::string> lines;
    int finalLine; // index of the line that ends the final block; -1: none does
    int status;
    // std::nullopt means there is no usable length, which is distinct from 0, a known empty body.
    std::optional<std::uint64_t> announcedLength;
};

void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.name;
}

class ResponseHeadersTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ResponseHeadersTest, FindsTheFinalResponse) {
    const HeaderCase& c = GetParam();
    update::ResponseHeaders headers;
    int finalLine = -1;
    // addLine returns true on the empty line that closes the final block; later blocks, such as
    // trailers, must never return true a second time.
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        if (headers.addLine(c.lines[i])) {
            EXPECT_EQ(finalLine, -1) << "a second final block at line " << i;
            finalLine = static_cast<int>(i);
        }
    }
    EXPECT_EQ(finalLine, c.finalLine);
    // isFinal must agree with whether any line completed the final block; it is false in the
    // Unfinished case.
    EXPECT_EQ(headers.isFinal(), c.finalLine >= 0);
    // The status is read even before the block ends: Unfinished still expects 200.
    EXPECT_EQ(headers.status(), c.status);
    EXPECT_EQ(headers.announcedLength(), c.announcedLength);
}

// A 100 Continue and a 302 that carries a Location are interim blocks and are skipped; a 302
// without a Location is final. Header names match regardless of case, and spaces around values are
// trimmed, so "  17 " gives 17. Transfer-Encoding: chunked discards a Content-Length seen earlier,
// and "-5" or "12x" give no length. Blocks that arrive after the final one leave its status and
// length untouched.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ResponseHeadersTest,
    ::testing::Values(
        HeaderCase{
            "Plain", {"HTTP/1.1 200 OK\r\n", "Content-Length: 5000\r\n", "\r\n"}, 2, 200, 5000},
        HeaderCase{"NoLength", {"HTTP/1.1 200 OK\r\n", "\r\n"}, 1, 200, std::nullopt},
        // Told apart from no length: an empty body, not an unknown one.
        HeaderCase{
            "ZeroLength", {"HTTP/1.1 200 OK\r\n", "Content-Length: 0\r\n", "\r\n"}, 2, 200, 0},
        HeaderCase{
            "Http2LowerCase", {"HTTP/2 404\r\n", "content-length:  17 \r\n", "\r\n"}, 2, 404, 17},
        HeaderCase{"ChunkedIgnoresLength",
                   {"HTTP/1.1 200 OK\r\n", "Content-Length: 99\r\n",
                    "Transfer-Encoding: chunked\r\n", "\r\n"},
                   3,
                   200,
                   std::nullopt},
        HeaderCase{"InvalidLength",
                   {"HTTP/1.1 200 OK\r\n", "Content-Length: -5\r\n", "\r\n"},
                   2,
                   200,
                   std::nullopt},
        HeaderCase{"LengthWithGarbage",
                   {"HTTP/1.1 200 OK\r\n", "Content-Length: 12x\r\n", "\r\n"},
                   2,
                   200,
                   std::nullopt},
        HeaderCase{"ContinueThenOk",
                   {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
                    "Content-Length: 3\r\n", "\r\n"},
                   4,
                   200,
                   3},
        HeaderCase{"RedirectFollowed",
                   {"HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "Content-Length: 0\r\n", "\r\n",
                    "HTTP/1.1 200 OK\r\n", "Content-Length: 8\r\n", "\r\n"},
                   6,
                   200,
                   8},
        HeaderCase{"RedirectWithoutLocationIsFinal",
                   {"HTTP/1.1 302 Found\r\n", "Content-Length: 4\r\n", "\r\n"},
                   2,
                   302,
                   4},
        HeaderCase{
            "TrailersAfterTheFinalBlockIgnored",
            {"HTTP/1.1 200 OK\r\n", "Content-Length: 1\r\n", "\r\n", "HTTP/1.1 500 X\r\n", "\r\n"},
            2,
            200,
            1},
        HeaderCase{"Unfinished", {"HTTP/1.1 200 OK\r\n", "Content-Length: 1\r\n"}, -1, 200, 1}),
    [](const auto& test) { return std::string(test.param.name); });

// What a download needs to continue a body later: whether the server takes
// ranges, the validator for If-Range, and where a partial answer starts.
struct RangeCase {
    const char* name;
    std::vector<std::string> lines; // after "HTTP/1.1 206 Partial Content"
    bool acceptsByteRanges;
    // Empty when the final block has no usable validator.
    std::string validator;
    // A range of first byte, last byte and total; the total is std::nullopt when the header gives
    // '*'.
    std::optional<update::ContentRange> contentRange;
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.name;
}

class RangeHeadersTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeHeadersTest, TellWhetherAndWhereABodyContinues) {
    const RangeCase& c = GetParam();
    update::ResponseHeaders headers;
    // A redirect with its own ETag comes first. Every case expects either another validator or
    // none, so this ETag must never leak out of the interim block.
    headers.addLine("HTTP/1.1 302 Found\r\n");
    headers.addLine("Location: /b\r\n");
    headers.addLine("ETag: \"of-the-redirect\"\r\n");
    headers.addLine("\r\n");
    headers.addLine("HTTP/1.1 206 Partial Content\r\n");
    for (const std::string& line : c.lines) {
        headers.addLine(line);
    }
    // Every case ends as a final 206 block, so the accessors read only that block.
    EXPECT_TRUE(headers.addLine("\r\n"));
    EXPECT_EQ(headers.acceptsByteRanges(), c.acceptsByteRanges);
    EXPECT_EQ(headers.rangeValidator(), c.validator);
    EXPECT_EQ(headers.contentRange(), c.contentRange);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, RangeHeadersTest,
    ::testing::Values(
        RangeCase{"StrongEtag",
                  {"Accept-Ranges: bytes\r\n", "ETag: \"abc\"\r\n",
                   "Last-Modified: Sun, 09 Sep 2001 02:03:20 GMT\r\n",
                   "Content-Range: bytes 100-999/1000\r\n"},
                  true,
                  "\"abc\"",
                  update::ContentRange{100, 999, 1000}},
        RangeCase{"WeakEtagFallsBackToLastModified",
                  {"accept-ranges:  BYTES \r\n", "ETag: W/\"abc\"\r\n",
                   "Last-Modified: Sun, 09 Sep 2001 02:03:20 GMT\r\n"},
                  true,
                  "Sun, 09 Sep 2001 02:03:20 GMT",
                  std::nullopt},
        RangeCase{"NoRangesNoValidator",
                  {"Accept-Ranges: none\r\n", "ETag: W/\"abc\"\r\n"},
                  false,
                  "",
                  std::nullopt},
        RangeCase{"UnknownTotal",
                  {"Content-Range: bytes 5-9/*\r\n"},
                  false,
                  "",
                  update::ContentRange{5, 9, std::nullopt}},
        RangeCase{"OtherUnit", {"Content-Range: items 5-9/10\r\n"}, false, "", std::nullopt},
        RangeCase{"Unsatisfied", {"Content-Range: bytes */10\r\n"}, false, "", std::nullopt},
        RangeCase{"LastBeforeFirst", {"Content-Range: bytes 9-5/10\r\n"}, false, "", std::nullopt},
        RangeCase{"TotalNotPastLast", {"Content-Range: bytes 5-9/9\r\n"}, false, "", std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
