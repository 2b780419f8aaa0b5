// The size, speed and progress formulas of a download, with chosen ticks.
#include "update/engine/download/transfer_meter.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/testing/recording_ports.h"

namespace {

using update::TransferMeter;

class TransferMeterTest : public ::testing::Test {
protected:
    update::sUpdateStruct m_record;
};

struct SizeCase {
    std::int64_t contentLength;
    long sizeKb;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.contentLength;
}

class SizeTest : public TransferMeterTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, IsTheLengthInWholeKilobytes) {
    m_record.nListIndex = 3;
    TransferMeter(m_record, GetParam().contentLength, 0).reportSize();
    EXPECT_EQ(m_record.sizeKb.load(), GetParam().sizeKb);
    // A task without a row keeps no size.
    update::sUpdateStruct rowless;
    rowless.nListIndex = -1;
    TransferMeter(rowless, GetParam().contentLength, 0).reportSize();
    EXPECT_EQ(rowless.sizeKb.load(), -1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SizeTest,
                         ::testing::Values(SizeCase{0, 0}, SizeCase{1023, 0}, SizeCase{1024, 1},
                                           SizeCase{5000000, 4882}, SizeCase{5000000000, 4882812}));

TEST_F(TransferMeterTest, SpeedIsKilobytesOverSecondsSinceTheLastSample) {
    TransferMeter meter(m_record, 0, 1000);
    meter.addBytes(10240, 1500); // 10 KB in 0.5 s
    EXPECT_DOUBLE_EQ(m_record.dSpeed.load(), 20.0);
    meter.addBytes(512, 1750); // 0.5 KB in 0.25 s
    EXPECT_DOUBLE_EQ(m_record.dSpeed.load(), 2.0);
    meter.addBytes(0, 1751); // a read of nothing is a sample too
    EXPECT_DOUBLE_EQ(m_record.dSpeed.load(), 0.0);
    meter.finish();
    EXPECT_EQ(m_record.dSpeed.load(), 0.0);
    EXPECT_EQ(meter.received(), 10752);
}

// Reads within the same millisecond make one sample that covers all of them.
TEST_F(TransferMeterTest, ReadsWithinOneTickShareASample) {
    TransferMeter meter(m_record, 0, 1000);
    meter.addBytes(1024, 1002);
    EXPECT_DOUBLE_EQ(m_record.dSpeed.load(), 500.0);
    m_record.dSpeed = -1.0;
    meter.addBytes(1024, 1002);
    meter.addBytes(2048, 1002);
    EXPECT_EQ(m_record.dSpeed.load(), -1.0); // not recomputed within the tick
    meter.addBytes(1024, 1003);
    EXPECT_DOUBLE_EQ(m_record.dSpeed.load(), 4000.0); // 4 KB since the 1002 sample, in 1 ms
}

// A resumed download: progress counts the bytes that were already there, speed
// only those that arrive.
TEST_F(TransferMeterTest, ResumedDownloadCountsTheBytesAlreadyThere) {
    m_record.nListIndex = 0;
    TransferMeter meter(m_record, 400000, 1000, 300000);
    meter.reportSize();
    meter.reportProgress();
    EXPECT_EQ(m_record.sizeKb.load(), 390);
    EXPECT_FLOAT_EQ(m_record.fProgress.load(), 0.75f);
    meter.addBytes(51200, 1500); // 50 KB in 0.5 s
    meter.reportProgress();
    EXPECT_DOUBLE_EQ(m_record.dSpeed.load(), 100.0);
    EXPECT_FLOAT_EQ(m_record.fProgress.load(), 351200.0f / 400000.0f);
}

struct ProgressCase {
    const char* name;
    std::int64_t contentLength;
    int row;
    float expected; // the record starts at 0.5
};

void PrintTo(const ProgressCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgressTest : public TransferMeterTest,
                     public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, IsReceivedOverLengthWhenShown) {
    const ProgressCase& c = GetParam();
    m_record.nListIndex = c.row;
    m_record.fProgress = 0.5f;
    TransferMeter meter(m_record, c.contentLength, 0);
    meter.addBytes(300, 1);
    meter.reportProgress();
    EXPECT_EQ(m_record.fProgress.load(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProgressTest,
                         ::testing::Values(ProgressCase{"Shown", 1200, 0, 0.25f},
                                           ProgressCase{"NoLength", 0, 0, 0.5f},
                                           ProgressCase{"NoRow", 1200, -1, 0.5f}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
