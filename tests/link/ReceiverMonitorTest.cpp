#include "ReceiverLinkFixture.h"
#include "link/DeviceRequest.h"
#include "link/protocol/MacroPages.h"
#include "link/receivers/InstanceKey.h"
#include "model/FunctionCodes.h"
#include "model/WindowMessages.h"

namespace velqor::test {
namespace {

using emulator::HandshakeAnswer;

constexpr std::uint8_t kBatteryEvent = EVT_BATTERY_6_TO_11; // models 6 to 11

TEST(InstanceKey, FifthNonEmptyPiece) {
    EXPECT_EQ(GetInstanceKey(R"(\\?\HID#VID_1D57&PID_FA60&MI_01&Col02#7&2a3b4c5d&0&0001#{4d1e})"),
              "2a3b4c5d");
    EXPECT_EQ(GetInstanceKey("a&&b&&&c&d&key&f"), "key");
    EXPECT_EQ(GetInstanceKey("a&b&c&d"), "");
    EXPECT_EQ(GetInstanceKey(""), "");
}

class ReceiverMonitors : public ReceiverLinkFixture, public testing::Test {
protected:
    // Model 9, its first apply taken as done, bound through a receiver of the kind.
    emulator::EmulatedReceiver& BoundModel9(LinkKind kind) {
        AddPage(9);
        Page(9).Session().Lock()->apply = {false, true};
        auto& receiver = AddReceiver(kind, 9, "3-1");
        receiver.Plug();
        window.RunFor(1000);
        receiver.SendEvent(kBatteryEvent, 80);
        window.RunFor(100);
        return receiver;
    }
};

// A receiver is opened 1000 ms after its last interface arrived, not before; its mouse is
// identified by the tag of its first report with bit 0x40 and gets its first full apply, each
// mouse through its own receiver.
TEST_F(ReceiverMonitors, TwoMiceBehindTwoReceivers) {
    AddPage(4);
    AddPage(9);
    auto& first = AddReceiver(LINK_RECEIVER, 9, "3-1");
    auto& second = AddReceiver(LINK_RECEIVER, 4, "3-2");
    first.SetAckLatency(20);
    second.SetAckLatency(120);
    first.Plug();
    window.RunFor(500);
    second.Plug();
    window.RunFor(999);
    EXPECT_EQ(monitors.Monitor(LINK_RECEIVER).ControlCount(), 0);
    window.RunFor(1);
    EXPECT_EQ(monitors.Monitor(LINK_RECEIVER).ControlCount(), 2);
    EXPECT_EQ(monitors.Monitor(LINK_RECEIVER).OsdCount(), 2);
    EXPECT_EQ(monitors.Monitor(LINK_4K).ControlCount(), 0); // the other kinds stay as they are

    first.SendEvent(kBatteryEvent, 80);
    second.SendEvent(EVT_BATTERY_1_TO_5, 60);
    window.RunFor(100);
    EXPECT_EQ(Links(9).receiverLinkUp, 1);
    EXPECT_EQ(Links(4).receiverLinkUp, 1);
    EXPECT_TRUE(shown[3] && shown[8]);
    window.RunFor(30000);

    EXPECT_TRUE(Applied(9));
    EXPECT_TRUE(Applied(4));
    EXPECT_FALSE(first.Taken().empty());
    EXPECT_FALSE(second.Taken().empty());
    for (const auto& report : first.Taken()) {
        ASSERT_FALSE(report.empty());
    }
    EXPECT_EQ(monitors.Monitor(LINK_RECEIVER).OsdModel(0) +
                  monitors.Monitor(LINK_RECEIVER).OsdModel(1),
              3 + 8);
}

// The restart after another receiver's arrival reopens every receiver of the kind: a page whose
// receiver is still there stays bound, its link never drops, and its packets go through the
// reopened interface; a page whose receiver left is unbound.
class ReceiverRestart : public ReceiverMonitors, public testing::WithParamInterface<LinkKind> {
protected:
    std::int32_t LinkUp(LinkKind kind) {
        const LinkState links = Links(9);
        return kind == LINK_RECEIVER ? links.receiverLinkUp
               : kind == LINK_4K     ? links.link4kUp
                                     : links.link4kHandshakeUp;
    }
};

TEST_P(ReceiverRestart, KeepsBoundReceivers) {
    const LinkKind kind = GetParam();
    auto& receiver = BoundModel9(kind);
    ASSERT_EQ(LinkUp(kind), 1);
    auto& other = AddReceiver(kind, 4, "3-2");
    other.Plug();
    window.ClearMessages();
    for (int ms = 0; ms < 1500; ms += 10) {
        window.RunFor(10);
        ASSERT_EQ(LinkUp(kind), 1) << "at " << ms << " ms";
    }
    EXPECT_EQ(monitors.Monitor(kind).ControlCount(), 2);
    EXPECT_TRUE(window.MessagesOf(WM_DEVICE_STATE_CHANGED).empty());

    const std::size_t before = receiver.Taken().size();
    Page(9).PostRequest(REQ_DPI);
    window.RunFor(3000);
    EXPECT_GT(receiver.Taken().size(), before);

    receiver.Unplug();
    window.RunFor(100);
    EXPECT_EQ(LinkUp(kind), 0);
}

INSTANTIATE_TEST_SUITE_P(EachKind, ReceiverRestart,
                         testing::Values(LINK_RECEIVER, LINK_4K, LINK_4K_HANDSHAKE));

// The watchdog takes the link down 6000 ms after the last report with the model's tag; reports
// with another tag reach the decoder but keep nothing alive.
TEST_F(ReceiverMonitors, WatchdogAfter6000ms) {
    auto& receiver = BoundModel9(LINK_RECEIVER);
    ASSERT_EQ(Links(9).receiverLinkUp, 1);

    receiver.SendEvent(EVT_DPI_LEVEL, 3);
    window.RunFor(20);
    const std::int64_t last = clock.Now();
    receiver.SendEventWithTag(0x42, EVT_DPI_LEVEL, 2);
    window.RunFor(5970);
    EXPECT_EQ(Links(9).receiverLinkUp, 1);
    window.RunFor(6000 - (clock.Now() - last) + 20);
    EXPECT_EQ(Links(9).receiverLinkUp, 0);
    EXPECT_EQ(Page(9).Session().Lock()->Current()->CurrentDpiLevel(), 2); // not the foreign 2
}

// An unknown tag identifies the slot with no model: nothing is bound or dispatched.
TEST_F(ReceiverMonitors, UnknownTagBindsNothing) {
    AddPage(9);
    auto& receiver = AddReceiver(LINK_RECEIVER, 9, "3-1");
    receiver.Plug();
    window.RunFor(1000);
    receiver.SendEventWithTag(0x42, kBatteryEvent, 80);
    window.RunFor(50);
    receiver.SendEvent(kBatteryEvent, 80);
    window.RunFor(50);
    EXPECT_EQ(monitors.Monitor(LINK_RECEIVER).OsdModel(0), -1);
    EXPECT_EQ(Links(9).receiverLinkUp, 0);
    EXPECT_FALSE(Page(9).Sender().Receivers().receiverControl);
}

struct FourKCase {
    LinkKind kind;
    HandshakeAnswer answer;
};

class FourKReceivers : public ReceiverLinkFixture, public testing::TestWithParam<FourKCase> {};

// Both 4K kinds restart on one arrival; the mouse gets its first apply in frames whose sums
// hold, whatever the handshake receiver answers, and the program still ends at once.
TEST_P(FourKReceivers, FirstApply) {
    AddPage(9);
    auto& receiver = AddReceiver(GetParam().kind, 9, "4-1");
    receiver.SetHandshakeAnswer(GetParam().answer);
    receiver.Plug();
    window.RunFor(1000);
    EXPECT_EQ(monitors.Monitor(LINK_4K).ControlCount() +
                  monitors.Monitor(LINK_4K_HANDSHAKE).ControlCount(),
              1);
    receiver.SendEvent(kBatteryEvent, 80);
    window.RunFor(60000);

    const LinkState links = Links(9);
    EXPECT_EQ(GetParam().kind == LINK_4K ? links.link4kUp : links.link4kHandshakeUp, 1);
    // An apply whose packets were not all answered is not taken as done.
    const bool answered = GetParam().answer == HandshakeAnswer::FirstAndCompletion ||
                          GetParam().answer == HandshakeAnswer::ExtraCompletion ||
                          GetParam().kind == LINK_4K;
    EXPECT_EQ(Page(9).Session().Lock()->apply.appliedOnce, answered);
    EXPECT_FALSE(receiver.Taken().empty());
    EXPECT_EQ(receiver.BadFrames(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FourKReceivers,
    testing::Values(FourKCase{LINK_4K, HandshakeAnswer::Nothing},
                    FourKCase{LINK_4K_HANDSHAKE, HandshakeAnswer::FirstAndCompletion},
                    FourKCase{LINK_4K_HANDSHAKE, HandshakeAnswer::FirstOnly},
                    FourKCase{LINK_4K_HANDSHAKE, HandshakeAnswer::ExtraCompletion},
                    FourKCase{LINK_4K_HANDSHAKE, HandshakeAnswer::Nothing}));

// The handshake receiver answers each frame with exactly its first and completion replies, so
// a packet goes once.
TEST_F(ReceiverMonitors, HandshakeRepliesEndEachPacket) {
    auto& receiver = BoundModel9(LINK_4K_HANDSHAKE);
    ASSERT_EQ(Links(9).link4kHandshakeUp, 1);
    Page(9).PostRequest(REQ_DPI);
    window.RunFor(3000);
    EXPECT_EQ(receiver.Taken().size(), 1u);
}

// A receiver that answers one completion too many leaves it queued; only replies to the frame
// just written count, so each packet still goes exactly once.
TEST_F(ReceiverMonitors, StaleHandshakeRepliesAreDrainedBeforeEachFrame) {
    auto& receiver = BoundModel9(LINK_4K_HANDSHAKE);
    receiver.SetHandshakeAnswer(HandshakeAnswer::ExtraCompletion);
    for (const std::uint32_t request : {REQ_DPI, REQ_LIGHTING, REQ_POLLING_RATE}) {
        Page(9).PostRequest(request);
        window.RunFor(3000);
    }
    EXPECT_EQ(receiver.Taken().size(), 3u);
}

// A macro page is answered when its second frame came, so each page goes in one pass.
TEST_F(ReceiverMonitors, HandshakeRepliesEndEachMacroPage) {
    auto& receiver = BoundModel9(LINK_4K_HANDSHAKE);
    {
        const auto s = Page(9).Session().Lock();
        s->Current()->Visit([](auto& p) {
            p.keys[0].functionCode = FN_MACRO;
            p.keys[0].actionCount = 40;
        });
        s->apply.fullWrite = true;
    }
    const std::size_t pages =
        BuildMacroPages(Model(9), *Page(9).Session().Lock()->Current(), 0).size();
    ASSERT_GT(pages, 1u);
    Page(9).PostRequest(REQ_APPLY);
    window.RunFor(20000);
    EXPECT_TRUE(Applied(9));
    EXPECT_EQ(receiver.Taken().size(), 6 + 2 * pages);
}

// Unplugged while it writes: the page lets go of the receiver, its link goes down, the apply
// ends without a write to the gone receiver, and every handle is closed.
TEST_F(ReceiverMonitors, RemovalDuringApply) {
    AddPage(9);
    auto& receiver = AddReceiver(LINK_RECEIVER, 9, "3-1");
    receiver.SetAckLatency(-1);
    receiver.Plug();
    window.RunFor(1000);
    receiver.SendEvent(kBatteryEvent, 80);
    window.RunFor(1600); // the apply is under way
    ASSERT_FALSE(receiver.Taken().empty());
    const std::int64_t removedAt = clock.Now();
    receiver.Unplug();
    EXPECT_EQ(Links(9).receiverLinkUp, 0);
    EXPECT_FALSE(Page(9).Sender().Receivers().receiverControl);
    window.RunFor(30000);
    // The write under way ends its pause, and nothing is tried after it.
    const auto progress = window.MessagesOf(WM_APPLY_PROGRESS);
    ASSERT_FALSE(progress.empty());
    EXPECT_LE(progress.back().timeMs, removedAt + SenderTimingsOf(Model(9)).receiverPause);
    EXPECT_EQ(backend->OpenDevices(receiver.ControlPath()), 0);
    EXPECT_EQ(backend->OpenDevices(receiver.InputPath()), 0);
    EXPECT_FALSE(Page(9).Session().Lock()->apply.appliedOnce);
}

// A receiver's keyboard and consumer collections share its interface and report first; the
// input slot reads only the mouse's own reports, so each receiver's mouse is identified and
// applied to, with its acknowledgements and replies taken from the control collection.
TEST_F(ReceiverMonitors, KeyboardAndConsumerReportsBeforeTheFirstBatteryReport) {
    AddPage(9);
    AddPage(11);
    AddPage(2);
    std::vector<emulator::EmulatedReceiver*> all{&AddReceiver(LINK_RECEIVER, 9, "3-1"),
                                                 &AddReceiver(LINK_4K, 11, "4-1"),
                                                 &AddReceiver(LINK_4K_HANDSHAKE, 2, "4-2")};
    for (auto* receiver : all) {
        receiver->SetAckLatency(20);
        receiver->Plug();
    }
    window.RunFor(1000);
    for (auto* receiver : all) {
        receiver->SendKeyboardAndConsumerReports();
        window.RunFor(50);
        receiver->SendEvent(receiver->Mouse().batteryEventType, 80);
        window.RunFor(50);
    }
    EXPECT_EQ(Links(9).receiverLinkUp, 1);
    EXPECT_EQ(Links(11).link4kUp, 1);
    EXPECT_EQ(Links(2).link4kHandshakeUp, 1);
    window.RunFor(60000);
    for (auto* receiver : all) {
        EXPECT_TRUE(Applied(receiver->Mouse().number)) << receiver->Mouse().number;
        EXPECT_EQ(receiver->BadFrames(), 0);
    }
}

// Every carrier's report reaches the page's decoder: the DPI level 3 selects level index 2.
TEST_F(ReceiverMonitors, EventsFromEveryReceiverKind) {
    AddPage(9);
    Page(9).Session().Lock()->apply = {false, true};
    std::vector<emulator::EmulatedReceiver*> all{&AddReceiver(LINK_RECEIVER, 9, "3-1"),
                                                 &AddReceiver(LINK_4K, 9, "4-1"),
                                                 &AddReceiver(LINK_4K_HANDSHAKE, 9, "4-2")};
    for (auto* receiver : all) {
        receiver->Plug();
    }
    window.RunFor(1000);
    std::uint16_t level = 2;
    for (auto* receiver : all) {
        receiver->SendEvent(kBatteryEvent, 80);
        window.RunFor(50);
        receiver->SendEvent(EVT_DPI_LEVEL, level);
        window.RunFor(50);
        EXPECT_EQ(Page(9).Session().Lock()->Current()->CurrentDpiLevel(), level - 1)
            << static_cast<int>(receiver->Mouse().number);
        ++level;
    }
}

} // namespace
} // namespace velqor::test
