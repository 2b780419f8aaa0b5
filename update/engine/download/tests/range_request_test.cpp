// Whether an answer is the part of the file a resumed request asked for.
#include "update/engine/download/range_request.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "update/engine/download/response_headers.h"

namespace {

using update::AskedRange;
using update::ReplyFit;

// Asked: the bytes from 100 on of a file of 1000.
constexpr AskedRange kFrom100{100, 1000};

// One reply to judge: its header lines, the range that was asked for, and the verdict replyFit
// must give for that pair.
struct FitCase {
    const char* name;
    // Entries carry no line ending; the test appends CRLF to each before handing it to addLine.
    std::vector<std::string> lines; // the header block, status line first
    // std::nullopt stands for a request that asked for the whole file, as in WholeFileAsked and
    // NothingAsked.
    std::optional<AskedRange> asked;
    ReplyFit fit;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplyFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(ReplyFitTest, AcceptsOnlyThePartAskedFor) {
    const FitCase& c = GetParam();
    update::ResponseHeaders headers;
    // The lines are fed as curl hands them over, each ending in CRLF, so the parser sees the same
    // framing as in a download.
    for (const std::string& line : c.lines) {
        headers.addLine(line + "\r\n");
    }
    // The empty line closes the block; asserting that addLine reports it as final keeps the
    // verdict below from being checked against an unfinished block.
    ASSERT_TRUE(headers.addLine("\r\n"));
    EXPECT_EQ(update::replyFit(headers, c.asked), c.fit);
}

// The status line shared by every partial answer below.
const std::string kPart = "HTTP/1.1 206 Partial Content";

// With 100 of 1000 asked, only "bytes 100-999/1000" with a body of 999 - 100 + 1 = 900 bytes, or
// no length at all, is AskedPart. A different length, start, end or total, an unknown total '*',
// an end before the start, a missing Content-Range, another unit or unparsable numbers each make
// it OtherPart. A 200 is Whole whether or not a range was asked, and a 206 to a request that asked
// none is UnaskedPart.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyFitTest,
    ::testing::Values(
        FitCase{"ThePart",
                {kPart, "Content-Range: bytes 100-999/1000", "Content-Length: 900"},
                kFrom100,
                ReplyFit::AskedPart},
        // Chunked, or over HTTP/2 without a length: counted as it arrives.
        FitCase{"ThePartWithoutALength",
                {kPart, "Content-Range: bytes 100-999/1000"},
                kFrom100,
                ReplyFit::AskedPart},
        FitCase{"WholeFileInstead",
                {"HTTP/1.1 200 OK", "Content-Length: 1000"},
                kFrom100,
                ReplyFit::Whole},
        FitCase{"WholeFileAsked",
                {"HTTP/1.1 200 OK", "Content-Length: 1000"},
                std::nullopt,
                ReplyFit::Whole},
        FitCase{"ShorterBody",
                {kPart, "Content-Range: bytes 100-999/1000", "Content-Length: 400"},
                kFrom100,
                ReplyFit::OtherPart},
        FitCase{"LongerBody",
                {kPart, "Content-Range: bytes 100-999/1000", "Content-Length: 1400"},
                kFrom100,
                ReplyFit::OtherPart},
        FitCase{"OtherStart",
                {kPart, "Content-Range: bytes 107-999/1000", "Content-Length: 893"},
                kFrom100,
                ReplyFit::OtherPart},
        FitCase{"EndsEarly",
                {kPart, "Content-Range: bytes 100-499/1000", "Content-Length: 400"},
                kFrom100,
                ReplyFit::OtherPart},
        FitCase{"OtherTotal",
                {kPart, "Content-Range: bytes 100-1499/1500", "Content-Length: 1400"},
                kFrom100,
                ReplyFit::OtherPart},
        FitCase{"UnknownTotal",
                {kPart, "Content-Range: bytes 100-999/*", "Content-Length: 900"},
                kFrom100,
                ReplyFit::OtherPart},
        FitCase{"EndBeforeStart",
                {kPart, "Content-Range: bytes 100-99/1000", "Content-Length: 0"},
                kFrom100,
                ReplyFit::OtherPart},
        FitCase{"NoContentRange", {kPart, "Content-Length: 900"}, kFrom100, ReplyFit::OtherPart},
        FitCase{"OtherUnit",
                {kPart, "Content-Range: items 100-999/1000", "Content-Length: 900"},
                kFrom100,
                ReplyFit::OtherPart},
        FitCase{"Garbage",
                {kPart, "Content-Range: bytes 100-999x/1000", "Content-Length: 900"},
                kFrom100,
                ReplyFit::OtherPart},
        FitCase{"NothingAsked",
                {kPart, "Content-Range: bytes 0-999/1000", "Content-Length: 1000"},
                std::nullopt,
                ReplyFit::UnaskedPart}),
    [](const auto& test) { return std::string(test.param.name); });

// A resumed request asks again for up to kRepeatedBytes of the held bytes.
TEST(RangeToAskTest, RepeatsTheLastHeldBytes) {
    using update::kRepeatedBytes;
    using update::rangeToAsk;
    // With 100000 bytes held, the request starts kRepeatedBytes before the end of what is held.
    EXPECT_EQ(rangeToAsk(100000, 400000).start, 100000 - kRepeatedBytes);
    // Holding exactly kRepeatedBytes repeats all of them, so the request starts at 0.
    EXPECT_EQ(rangeToAsk(kRepeatedBytes, 400000).start, 0u);
    // Holding fewer than kRepeatedBytes gives a start of 0 rather than a wrapped unsigned value.
    EXPECT_EQ(rangeToAsk(10, 400000).start, 0u);
    // The file length is passed through unchanged.
    EXPECT_EQ(rangeToAsk(10, 400000).fileLength, 400000u);
}

} // namespace
