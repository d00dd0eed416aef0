/*
 * Moves one packet to the mouse, blocking the caller through sleeps. With the cable up, that link
 * alone is tried; otherwise the 2.4 GHz, 4K, 4K-handshake and Bluetooth LE links follow in this
 * order, and one that does not take the packet hands it on to the next that is up. Macro pages go
 * out as several reports or frames, other packets as one. What counts as taken differs by link: a
 * nonzero write result, an acknowledgement flag in the session, or a reply read back. The OLED
 * picture has its own path, straight to the cable.
 */
#include "link/PacketSender.h"

#include "link/DeviceSession.h"
#include "link/LinkHost.h"
#include "link/protocol/LinkFrames.h"
#include "link/protocol/OledImagePages.h"
#include "platform/driver/HidDriver.h"
#include "platform/win/Clock.h"
#include "platform/win/Trace.h"

namespace velqor {

namespace {

constexpr int kWiredPause = 300;
constexpr int kWiredTries = 5;
constexpr int kReceiverTries = 10;
constexpr int kPause4k = 500;
constexpr int kHandshakeTries = 5;
constexpr int kHandshakePause = 50;
constexpr int kHandshakeMacroEndPause = 100;
constexpr int kHandshakeReadTimeout = 250;
// Bounds the draining of a receiver that never stops sending.
constexpr int kMostStaleReports = 64;
constexpr int kBlePause = 200;
constexpr int kOledReportPause = 100;

bool IsMacroPage(const DevicePacket& packet) {
    return packet.command() == CMD_MACRO_PAGE;
}

// Traces the running sum after each of bytes 0 to 54, so one frame gives 55 lines. The sum cannot
// wrap: 55 times 255 is 14025, which fits in 16 bits.
void TraceFrameSum(const Frame4k& frame) {
    std::uint16_t sum = 0;
    for (int i = 0; i <= 54; ++i) {
        sum = static_cast<std::uint16_t>(sum + frame[static_cast<std::size_t>(i)]);
        win::Trace("wCheckSum = %x, buffer[%d] = %d", sum, i, frame[static_cast<std::size_t>(i)]);
    }
}

int Write(const hid::DeviceHandle& handle, const Frame4k& frame) {
    return hid::hid_write(handle, frame.data(), frame.size());
}

int ReadReply(const hid::DeviceHandle& handle, std::array<std::uint8_t, kHandshakeReplySize>& buf) {
    // Zeroed first, so that a short or failed read leaves no bytes of an earlier reply to be
    // classified.
    buf.fill(0);
    return hid::hid_read_timeout(handle, buf.data(), buf.size(), kHandshakeReadTimeout);
}

// Drops the reports already queued, so that only a reply to the next frame counts.
void DrainReplies(const hid::DeviceHandle& handle) {
    std::array<std::uint8_t, kHandshakeReplySize> stale{};
    for (int i = 0; i < kMostStaleReports; ++i) {
        // With a timeout of 0 the read does not wait; an empty queue and a read error both end the
        // draining.
        if (hid::hid_read_timeout(handle, stale.data(), stale.size(), 0) <= 0) {
            return;
        }
    }
}

// A removal clears the page's handle; nothing is tried on it after that.
bool Cleared(const hid::DeviceHandle& handle) {
    return !handle;
}

} // namespace

// The values follow the field order of SenderTimings. For model 2, a 4K macro page takes 2 passes
// of 200 + 200 + 1000 ms, so 2800 ms of pauses.
SenderTimings SenderTimingsOf(const ModelDescriptor& model) {
    switch (model.number) {
    case 1:
    case 3:
    case 4:
    case 5:
        return {500, 200, 1, 200, 500};
    case 2:
        return {200, 200, 2, 200, 1000};
    case 11:
        return {400, 400, 2, 200, 1000};
    default:
        return {500, 200, 2, 50, 1000};
    }
}

// The four references are kept, so their objects must outlive the sender. The timings are worked
// out once here and stay fixed.
PacketSender::PacketSender(const ModelDescriptor& model, DeviceSession& session, LinkHost& host,
                           driver::HidDriver& cable)
    : model_(model)
    , session_(session)
    , host_(host)
    , cable_(cable)
    , timings_(SenderTimingsOf(model)) {}

void PacketSender::SetGattWriter(GattWriter* writer) {
    std::lock_guard lock(gattMutex_);
    gatt_ = writer;
}

SendResult PacketSender::SendPacket(const DevicePacket& packet) {
    const auto result = [](bool taken) { return taken ? SendResult::Taken : SendResult::NotTaken; };
    // All three watchdogs are stopped before the link is chosen, whichever link then carries the
    // packet; this class does not start them again.
    host_.KillTimer(model_.TimerId(page_timer::TIMER_RECEIVER_WATCHDOG));
    host_.KillTimer(model_.TimerId(page_timer::TIMER_4K_WATCHDOG));
    host_.KillTimer(model_.TimerId(page_timer::TIMER_4K_HANDSHAKE_WATCHDOG));

    // Each link field is read when its step comes; a link may change meanwhile.
    if (session_.Links().WiredUp()) {
        // A failed cable write ends the request; the wireless links are not tried after it.
        return result(SendWired(packet));
    }
    // A failure here can be slow: with a 500 ms receiverPause, ten unacknowledged writes take 5
    // seconds before the next link gets its turn.
    if (session_.Links().receiverLinkUp != 0 && SendReceiver(packet)) {
        return SendResult::Taken;
    }
    if (session_.Links().link4kUp != 0 && Send4k(packet)) {
        return SendResult::Taken;
    }
    if (session_.Links().link4kHandshakeUp != 0 && Send4kHandshake(packet)) {
        return SendResult::Taken;
    }
    if (session_.Links().bleLinkUp != 0) {
        return SendBle(packet);
    }
    return SendResult::NotTaken;
}

bool PacketSender::SendWired(const DevicePacket& packet) {
    if (IsMacroPage(packet)) {
        // Both reports go out once each; the page counts as taken only when both were written.
        bool taken = true;
        for (int chunk = 0; chunk < 2; ++chunk) {
            const MacroReport report = MacroPageReport(packet, chunk);
            // SetFeature stands left of the && so that the second report is written even when the
            // first one failed.
            taken = cable_.SetFeature(report.data(), static_cast<int>(report.size())) != 0 && taken;
            win::Sleep(kWiredPause);
        }
        return taken;
    }
    // The device is checked before each try, so a cable closed meanwhile ends the loop early. The
    // pause follows successful writes too: one success costs 300 ms, five failures 1500 ms.
    for (int attempt = 0; attempt < kWiredTries && cable_.FeatureDeviceOpen(); ++attempt) {
        const int written = cable_.SetFeature(packet.bytes.data(), packet.length);
        win::Sleep(kWiredPause);
        if (written != 0) {
            return true;
        }
    }
    return false;
}

// No lock is kept past this expression, so the flag can change during the sender's sleeps. An
// EVT_WRITE_ACK event whose low byte is zero is what sets writeAck.
bool PacketSender::WriteAcknowledged() {
    return session_.Lock()->battery.writeAck;
}

void PacketSender::ClearWriteAck() {
    session_.Lock()->battery.writeAck = false;
}

bool PacketSender::SendReceiver(const DevicePacket& packet) {
    // Must come before the first write, or the acknowledgement of an earlier packet would count
    // for this one.
    ClearWriteAck();
    // A reference, not a copy: a handle cleared during a sleep is then seen by the next check.
    const hid::DeviceHandle& control = receivers_.receiverControl;
    if (IsMacroPage(packet)) {
        // The acknowledgement is looked at only after all three reports of a pass, and it alone
        // decides success. With a 200 ms pause, ten passes take 6 seconds.
        for (int pass = 0; pass < kReceiverTries; ++pass) {
            for (int chunk = 0; chunk < 3; ++chunk) {
                if (Cleared(control)) {
                    return false;
                }
                const MacroReport report = MacroPageReport(packet, chunk);
                hid::hid_send_feature_report(control, report.data(), report.size());
                win::Sleep(timings_.receiverMacroPause);
            }
            if (WriteAcknowledged()) {
                return true;
            }
        }
        return false;
    }
    // Checking before each write spares a repeat when the acknowledgement came during the last
    // pause. The check after the loop covers the pause of the tenth write.
    for (int attempt = 0; attempt < kReceiverTries; ++attempt) {
        if (WriteAcknowledged()) {
            return true;
        }
        if (Cleared(control)) {
            return false;
        }
        hid::hid_send_feature_report(control, packet.bytes.data(), packet.length);
        win::Sleep(timings_.receiverPause);
    }
    return WriteAcknowledged();
}

// No reply is awaited on this link. A macro page counts as taken once its passes have run with the
// handle still set; another packet does unless its write returns a negative value.
bool PacketSender::Send4k(const DevicePacket& packet) {
    const hid::DeviceHandle& control = receivers_.control4k;
    if (IsMacroPage(packet)) {
        for (int pass = 0; pass < timings_.macroPasses4k; ++pass) {
            if (Cleared(control)) {
                return false;
            }
            Write(control, MacroFrameFor4k(packet, 0));
            win::Sleep(timings_.macroFramePause4k);
            const Frame4k second = MacroFrameFor4k(packet, 1);
            TraceFrameSum(second);
            Write(control, second);
            win::Sleep(timings_.macroFramePause4k);
            // Added to the frame pause just before it: with 50 and 1000 ms, the next pass starts
            // 1050 ms after the second frame.
            win::Sleep(timings_.macroPassPause4k);
        }
        return true;
    }
    const int written = Write(control, FrameFor4k(packet));
    win::Sleep(kPause4k);
    return written >= 0;
}

bool PacketSender::Send4kHandshake(const DevicePacket& packet) {
    const hid::DeviceHandle& control = receivers_.controlHandshake;
    std::array<std::uint8_t, kHandshakeReplySize> reply{};
    if (IsMacroPage(packet)) {
        for (int pass = 0; pass < kHandshakeTries; ++pass) {
            for (int frame = 0; frame < 2; ++frame) {
                if (Cleared(control)) {
                    return false;
                }
                const Frame4k out = MacroFrameFor4k(packet, frame);
                if (frame == 1) {
                    TraceFrameSum(out);
                }
                DrainReplies(control);
                Write(control, out);
                win::Sleep(kHandshakePause);
                // This reply is read but not judged; only the read after both frames can end the
                // passes.
                ReadReply(control, reply);
                win::Sleep(kHandshakePause);
            }
            win::Sleep(kHandshakePause);
            // Completion merely saves the remaining passes. Without it the page is repeated up to
            // five times and still counts as taken.
            if (ReadReply(control, reply) > 0 &&
                ClassifyHandshakeReply(reply) == HandshakeReply::Completion) {
                break;
            }
        }
        win::Sleep(kHandshakeMacroEndPause);
        return true;
    }
    // A read that times out counts as failed.
    int lastRead = -1;
    for (int attempt = 0; attempt < kHandshakeTries && !Cleared(control); ++attempt) {
        DrainReplies(control);
        Write(control, FrameFor4k(packet));
        win::Sleep(kHandshakePause);
        lastRead = ReadReply(control, reply);
        // The exchange has two steps: a First reply, then Completion. If either is missing, the
        // whole frame is sent again after another drain.
        if (lastRead > 0 && ClassifyHandshakeReply(reply) == HandshakeReply::First) {
            win::Sleep(kHandshakePause);
            lastRead = ReadReply(control, reply);
            if (lastRead > 0 && ClassifyHandshakeReply(reply) == HandshakeReply::Completion) {
                break;
            }
        }
    }
    // Judges the last read made. With the handle already cleared on entry, no read happens and the
    // initial -1 gives false.
    return lastRead > 0;
}

SendResult PacketSender::SendBle(const DevicePacket& packet) {
    // Tested before the writer, so this command is skipped even when no writer is set, and
    // Delivered counts the skip as success.
    if (packet.command() == CMD_POLLING_RATE) {
        return SendResult::SkippedOnBle;
    }
    {
        // The lock ends with this block, before the pause, so that SetGattWriter waits for the
        // write but not for the 200 ms after it.
        std::lock_guard lock(gattMutex_);
        if (gatt_ == nullptr ||
            gatt_->WriteCharacteristic(packet.bytes.data(), packet.length) == 0) {
            return SendResult::NotTaken;
        }
    }
    win::Sleep(kBlePause);
    return SendResult::Taken;
}

bool PacketSender::SendOledImage(const ProfileRecord& record,
                                 const std::function<bool()>& pageSent) {
    const auto pages = BuildOledImagePages(record);
    // Nothing has been written and pageSent has not run when no pages could be built.
    if (!pages) {
        return false;
    }
    bool taken = true;
    for (const OledImagePage& page : *pages) {
        for (const OledReport& report : page) {
            const int written = cable_.SetFeature(report.data(), static_cast<int>(report.size()));
            if (written != 0) {
                win::Sleep(kOledReportPause);
            }
            // A failed report is remembered, not retried, and the remaining reports still go out.
            taken = taken && written != 0;
        }
        // Runs even after a page with failed reports. An empty pageSent means go on; a false
        // answer stops the transfer and makes the result false.
        if (pageSent && !pageSent()) {
            return false;
        }
    }
    return taken;
}

} // namespace velqor
