/*
 * Checks that RecordStream turns a byte stream, cut at any points, into whole kWireRecordSize-byte
 * records. Each record is delivered once and in order. A trailing partial record stays pending
 * until more bytes complete it or reset() drops it. The last test repeats this with random stream
 * lengths and random cuts over 200 rounds from a reported seed.
 */
#include "update/engine/link/record_stream.h"

#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/test_seed.h"

namespace {

using update::kWireRecordSize;
using update::RecordStream;

// `count` records, each of its own bytes, back to back.
std::string recordBytes(std::size_t count, unsigned seed) {
    // Random bytes from the seed make the records differ, so a record delivered out of alignment
    // would not compare equal to the expected one.
    std::mt19937 random(seed);
    std::string bytes(count * kWireRecordSize, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

// Only records lying wholly inside the first `limit` bytes are kept. For example, with 1228-byte
// records and a limit of 3683, the offsets 0 and 1228 fit, but 2456 + 1228 = 3684 does not, giving
// 2 records.
std::vector<std::string> split(const std::string& bytes, std::size_t limit) {
    std::vector<std::string> records;
    for (std::size_t at = 0; at + kWireRecordSize <= limit; at += kWireRecordSize) {
        records.push_back(bytes.substr(at, kWireRecordSize));
    }
    return records;
}

// Feeds `bytes` in appends of the given sizes (the rest in one last append).
std::vector<std::string> feed(RecordStream& stream, const std::string& bytes,
                              const std::vector<std::size_t>& pieces) {
    std::vector<std::string> records;
    const auto collect = [&](const char* record) { records.emplace_back(record, kWireRecordSize); };
    std::size_t at = 0;
    for (const std::size_t piece : pieces) {
        stream.append(bytes.data() + at, piece, collect);
        at += piece;
    }
    // The remainder may be zero bytes when the pieces cover the whole stream, so an empty append
    // must deliver nothing and change nothing.
    stream.append(bytes.data() + at, bytes.size() - at, collect);
    return records;
}

struct Chunking {
    const char* name;
    std::vector<std::size_t> pieces;
};

TEST(RecordStream, EveryRecordComesOutWholeHoweverTheStreamIsCut) {
    const std::string bytes = recordBytes(3, 1);
    // Three 1228-byte records make 3684 bytes. "One and a half" sends 1842 bytes, then the last
    // append sends the other 1842. "A byte at a time" leaves 1 byte for the final append.
    const Chunking cases[] = {
        {"one record per receive", {1228, 1228}},
        {"a record split over two receives", {600, 628, 1228}},
        {"two records in one receive", {2456}},
        {"one and a half, then one and a half", {1842}},
        {"a byte at a time", std::vector<std::size_t>(3683, 1)},
        {"all in one receive", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordStream stream;
        EXPECT_EQ(feed(stream, bytes, c.pieces), split(bytes, bytes.size()));
        EXPECT_EQ(stream.pending(), 0u);
    }
}

TEST(RecordStream, ResetDropsAnIncompleteRecordAndRealigns) {
    const std::string bytes = recordBytes(2, 2);
    RecordStream stream;
    // 600 bytes are less than one record, so nothing is delivered and all 600 stay pending.
    EXPECT_TRUE(feed(stream, bytes.substr(0, 600), {}).empty());
    EXPECT_EQ(stream.pending(), 600u);
    // reset reports how many bytes it dropped, and a second reset finds none.
    EXPECT_EQ(stream.reset(), 600u);
    EXPECT_EQ(stream.reset(), 0u);
    // Only the second record comes out, which shows the dropped 600 bytes do not prefix it.
    EXPECT_EQ(feed(stream, bytes.substr(kWireRecordSize), {}),
              std::vector<std::string>{bytes.substr(kWireRecordSize)});
}

TEST(RecordStream, RandomCutsOfRandomStreams) {
    const platform::testing::TestSeed seed;
    std::mt19937 random(seed.value());
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each stream holds 0 to 5 whole records plus a tail of 0 to 1227 bytes. One extra record
        // is generated so there are bytes to cut the tail from.
        const std::size_t whole = random() % 6;
        const std::size_t tail = random() % kWireRecordSize;
        const std::string bytes = recordBytes(whole + 1, static_cast<unsigned>(random()))
                                      .substr(0, whole * kWireRecordSize + tail);
        std::vector<std::size_t> pieces;
        for (std::size_t left = bytes.size(); left > 0;) {
            // A piece may be zero bytes or up to 2999 bytes, so empty appends and appends spanning
            // several records are both exercised.
            pieces.push_back(std::min<std::size_t>(left, random() % 3000));
            left -= pieces.back();
        }
        RecordStream stream;
        EXPECT_EQ(feed(stream, bytes, pieces), split(bytes, bytes.size()));
        // Only the tail, never a whole record, may remain undelivered.
        EXPECT_EQ(stream.pending(), tail);
    }
}

} // namespace
