#include "platform/hid/ReportReader.h"

#include <array>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velqor::hid {
namespace {

// A report-preserving socket pair stands in for a hidraw node: one end is the reader's.
class ReportReaderTest : public ::testing::Test {
protected:
    void SetUp() override { Open({}); }
    // A reader for one collection of the node, or for the whole node.
    void Open(ReportLengths collection) {
        CloseDevice();
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        reader_ = ReportReader::Adopt(fds[0], std::move(collection));
        device_ = fds[1];
        ASSERT_NE(reader_, nullptr);
    }
    void TearDown() override { CloseDevice(); }

    void Send(std::initializer_list<unsigned char> report) {
        const std::vector<unsigned char> bytes(report);
        ASSERT_EQ(::write(device_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void CloseDevice() {
        if (device_ >= 0) {
            ::close(device_);
            device_ = -1;
        }
    }

    std::unique_ptr<ReportReader> reader_;
    int device_ = -1;
    std::array<unsigned char, 64> buffer_{};
};

TEST_F(ReportReaderTest, ReadsOneReportAtATimeAndNothingWhenIdle) {
    EXPECT_EQ(reader_->Read(buffer_, 0), 0);
    EXPECT_EQ(reader_->Read(buffer_, 5), 0);
    Send({3, 0x72, 0x41});
    Send({3, 0x72});
    EXPECT_EQ(reader_->Read(buffer_, -1), 3);
    EXPECT_EQ(buffer_[1], 0x72);
    EXPECT_EQ(reader_->Read(buffer_, 0), 2);
}

TEST_F(ReportReaderTest, InterruptEndsAWaitingReadAndLaterWaits) {
    auto waiting = std::async(std::launch::async, [this] { return reader_->Read(buffer_, -1); });
    reader_->Interrupt();
    EXPECT_EQ(waiting.get(), 0);
    EXPECT_EQ(reader_->Read(buffer_, -1), 0);
    Send({3, 1});
    EXPECT_EQ(reader_->Read(buffer_, -1), 2) << "a report is still delivered";
}

TEST_F(ReportReaderTest, ADeviceThatGoesAwayFailsTheRead) {
    Send({3, 1});
    CloseDevice();
    EXPECT_EQ(reader_->Read(buffer_, -1), 2) << "what came before the removal is read first";
    EXPECT_EQ(reader_->Read(buffer_, -1), -1);
}

// The node also carries a keyboard (id 1) and a consumer (id 2) collection; a reader of the
// event collection (id 3) passes on only its own reports, waits on past the others within its
// time, and times out as before.
TEST_F(ReportReaderTest, ACollectionsReaderSkipsTheOtherCollectionsReports) {
    Open({.input = {{3, 5}}});
    Send({1, 0, 0, 4, 0, 0, 0, 0, 0});
    Send({2, 0xE9, 0x00});
    Send({3, 0x72, 0x41, 0x64, 0x00});
    EXPECT_EQ(reader_->Read(buffer_, 0), 5);
    EXPECT_EQ(buffer_[0], 3);

    Send({1, 0, 0, 5, 0, 0, 0, 0, 0});
    EXPECT_EQ(reader_->Read(buffer_, 0), 0);
    const auto start = std::chrono::steady_clock::now();
    Send({2, 0xEA, 0x00});
    EXPECT_EQ(reader_->Read(buffer_, 50), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

    auto waiting = std::async(std::launch::async, [this] { return reader_->Read(buffer_, -1); });
    Send({1, 0, 0, 6, 0, 0, 0, 0, 0});
    Send({3, 0x72, 0x50, 0x00, 0x01});
    EXPECT_EQ(waiting.get(), 5);
    EXPECT_EQ(buffer_[2], 0x50);
}

} // namespace
} // namespace velqor::hid
