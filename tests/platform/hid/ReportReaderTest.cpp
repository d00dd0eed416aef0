#include "platform/hid/ReportReader.h"

#include <array>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velqor::hid {
namespace {

// A report-preserving socket pair stands in for a hidraw node: one end is the reader's.
class ReportReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        reader_ = ReportReader::Adopt(fds[0]);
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

} // namespace
} // namespace velqor::hid
