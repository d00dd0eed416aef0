/*
 * Drives the macro recorder with hand-made input messages and a virtual clock, and compares the
 * steps it writes with exact delays. A test builds a recorder for a model over a working copy,
 * sets the delay mode, chooses the insertion point, starts, and then sends events with chosen
 * gaps. A step gets its final delay only when the next event arrives, so the newest step holds 1
 * until then. The working copy and the recorder memory outlive a single recorder, which is why
 * some tests reset the copy and pick their first key with care.
 */
#include "macros/MacroRecorder.h"

#include "platform/hook/HookMessages.h"
#include "platform/win/VirtualClock.h"

#include <gtest/gtest.h>
#include <vector>

namespace velqor {
namespace {

using namespace hook;

// A key event carries its virtual key in the message argument, with flag 0 for a press and 1 for a
// release. For the X button messages the flag selects the button, 1 or 2.
constexpr win::WPARAM kKeyA = 0x41;       // usage 0x04
constexpr win::WPARAM kKeyB = 0x42;       // usage 0x05
constexpr win::WPARAM kKeyF5 = 0x74;      // usage 0x3E
constexpr win::WPARAM kUnknownKey = 0x10; // not in the key table

struct Step {
    int code;
    int kind;
    int delay;
    friend bool operator==(const Step&, const Step&) = default;
};

// Lets a failed comparison print its steps. The stream is set back to decimal after the code, as
// kind and delay would otherwise come out in hexadecimal too.
std::ostream& operator<<(std::ostream& out, const Step& s) {
    return out << "{0x" << std::hex << s.code << std::dec << ", " << s.kind << ", " << s.delay
               << "}";
}

class Recording : public testing::Test {
protected:
    // The recorder takes its time from the process-wide clock, so the fixture's clock is installed
    // first. The destructor body takes it out again before the member itself is destroyed.
    Recording() { win::SetClock(&clock); }
    ~Recording() override { win::SetClock(nullptr); }

    // Must run before After(), which uses the recorder unchecked. A second call destroys the
    // earlier recorder, so references to that one end, while edit and memory keep their contents.
    MacroRecorder& Recorder(int modelNumber) {
        recorder.emplace(Model(modelNumber), edit, layout, memory);
        return *recorder;
    }

    // Waits, then sends one event.
    MacroRecorder::Outcome After(std::int64_t ms, win::WPARAM message, win::LPARAM flag) {
        clock.Advance(ms);
        return recorder->RecordInputEvent(message, flag);
    }

    std::vector<Step> Steps() const {
        std::vector<Step> steps;
        for (int k = 0; k < edit.editCount; ++k) {
            const MacroActionXy& a = edit.editActions[static_cast<std::size_t>(k)];
            steps.push_back({a.code, a.kind, a.delay});
        }
        return steps;
    }

    // Steps of the given delay, as a stored macro would hold them.
    void Prefill(int count, std::uint16_t delay) {
        for (int k = 0; k < count; ++k) {
            MacroActionXy& a = edit.editActions[static_cast<std::size_t>(k)];
            a = {};
            // Codes cycle through 4 to 23, so neighbouring steps differ and a shifted step can be
            // recognised by its code.
            a.code = static_cast<std::uint8_t>(4 + k % 20);
            a.kind = ACTION_PRESS;
            a.delay = delay;
        }
        edit.editCount = count;
        // With the last step selected a recording is appended; a test that wants another place
        // changes the selection before ChooseInsertionPoint().
        edit.selectedAction = count - 1;
    }

    win::VirtualClock clock{1000};
    NoKeyboardLayout layout;
    RecorderMemory memory;
    MacroWorkingCopy edit;
    // Built from the members above, so it is declared last and destroyed first.
    std::optional<MacroRecorder> recorder;
};

struct MeasuredCase {
    int model;
    int cap;
};

class MeasuredDelays : public Recording, public testing::WithParamInterface<MeasuredCase> {};

TEST_P(MeasuredDelays, EveryStepCarriesTheTimeToTheNextEvent) {
    MacroRecorder& r = Recorder(GetParam().model);
    r.delayMode = DELAY_MEASURED;
    r.ChooseInsertionPoint();
    // 777 is the default delay and must not appear among the measured steps; 33 is the random
    // delay, which only model 11 stores.
    r.StartRecording(777, 33);
    After(500, kKeyA, 0); // the time before the first event is stored nowhere
    After(120, kKeyA, 1);
    After(0, WM_LBUTTONDOWN, 0); // same tick
    After(70000, WM_LBUTTONUP, 0);
    After(40, WM_XBUTTONDOWN, 1);
    After(10, WM_XBUTTONUP, 1);
    After(5, WM_XBUTTONDOWN, 2);
    After(6, WM_XBUTTONUP, 2);
    After(7, WM_RBUTTONDOWN, 0);
    After(8, WM_RBUTTONUP, 0);
    After(9, WM_MBUTTONDOWN, 0);
    After(11, WM_MBUTTONUP, 0);
    After(12, WM_XBUTTONDOWN, 0); // no X button: taken as a virtual key
    // The event before it was also stored as code 0, press. Both steps are expected, so repeats
    // are judged by the incoming event, not by the stored code.
    After(13, kUnknownKey, 0);
    // The gap is 65550 ms. Cut to 16 bits it would be stored as 14; measured in full it exceeds
    // both caps, so the unknown key's press gets the cap.
    const auto outcome = After(65536 + 14, kUnknownKey, 1); // measured, not taken modulo 2^16
    EXPECT_TRUE(outcome.recorded);
    EXPECT_FALSE(outcome.stopped);
    const int cap = GetParam().cap;
    EXPECT_EQ(Steps(), (std::vector<Step>{{0x04, 1, 120},
                                          {0x04, 2, 0},
                                          {0xF1, 1, cap},
                                          {0xF1, 2, 40},
                                          {0xF4, 1, 10},
                                          {0xF4, 2, 5},
                                          {0xF5, 1, 6},
                                          {0xF5, 2, 7},
                                          {0xF2, 1, 8},
                                          {0xF2, 2, 9},
                                          {0xF3, 1, 11},
                                          {0xF3, 2, 12},
                                          {0x00, 1, 13},
                                          {0x00, 1, cap},
                                          {0x00, 2, 1}}));
    EXPECT_EQ(edit.selectedAction, 14);
    for (int k = 0; k < edit.editCount; ++k) {
        const MacroActionXy& a = edit.editActions[static_cast<std::size_t>(k)];
        EXPECT_EQ(a.x, 0);
        EXPECT_EQ(a.y, 0);
        EXPECT_EQ(a.randomDelay, GetParam().model == 11 ? 33 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Caps, MeasuredDelays,
                         testing::Values(MeasuredCase{3, 50000}, MeasuredCase{9, 60000},
                                         MeasuredCase{11, 50000}),
                         [](const auto& info) {
                             return "Model" + std::to_string(info.param.model);
                         });

TEST_F(Recording, HeldKeyRepeatsAddNothingAndTheLastEventCarriesOver) {
    MacroRecorder& r = Recorder(9);
    r.ChooseInsertionPoint();
    r.StartRecording(250);
    // Only the first of the five presses becomes a step. The release and the new press differ from
    // the event before them and are recorded.
    for (int repeat = 0; repeat < 5; ++repeat) {
        After(30, kKeyA, 0);
    }
    After(30, kKeyA, 1);
    After(30, kKeyA, 0); // pressed again: a new step
    EXPECT_EQ(Steps(), (std::vector<Step>{{0x04, 1, 250}, {0x04, 2, 250}, {0x04, 1, 1}}));
    r.StopRecording();
    EXPECT_FALSE(After(10, kKeyB, 0).recorded) << "nothing is taken while stopped";

    // The next recording, even on another page's recorder, drops an event equal to the last one
    // that reached a recorder.
    MacroWorkingCopy other;
    // Shares only the layout and the memory with the first recorder. The last event in that memory
    // is the press of A, as the B sent while stopped left no trace there, so A's press is dropped
    // and its release recorded.
    MacroRecorder second(Model(3), other, layout, memory);
    second.ChooseInsertionPoint();
    second.StartRecording(250);
    EXPECT_FALSE(second.RecordInputEvent(kKeyA, 0).recorded);
    EXPECT_TRUE(second.RecordInputEvent(kKeyA, 1).recorded);
    EXPECT_EQ(other.editCount, 1);
}

TEST_F(Recording, DefaultAndMinimalModesGiveTheirDelayAndTheLastStepOne) {
    for (const auto mode : {DELAY_DEFAULT, DELAY_MINIMAL}) {
        SCOPED_TRACE(mode);
        // Empties the steps of the previous mode. The memory still holds that round's left button
        // press, which differs from F5, so the first key is not dropped as a repeat.
        edit = {};
        MacroRecorder& r = Recorder(5);
        r.delayMode = mode;
        r.ChooseInsertionPoint();
        r.StartRecording(2500);
        After(100, kKeyF5, 0);
        After(7000, kKeyF5, 1);
        After(3, WM_LBUTTONDOWN, 0);
        const int d = mode == DELAY_DEFAULT ? 2500 : 1;
        EXPECT_EQ(Steps(), (std::vector<Step>{{0x3E, 1, d}, {0x3E, 2, d}, {0xF1, 1, 1}}));
        r.StopRecording();
    }
}

TEST_F(Recording, WithAStepSelectedTheRecordingGoesInAfterIt) {
    MacroRecorder& r = Recorder(9);
    Prefill(5, 400);
    // The recording goes in at index 3. The two new steps take 3 and 4, and the old steps there,
    // codes 7 and 8, move to 5 and 6.
    edit.selectedAction = 2;
    r.delayMode = DELAY_MEASURED;
    r.ChooseInsertionPoint();
    r.StartRecording(250);
    After(900, kKeyB, 0);
    After(35, kKeyB, 1);
    const std::vector<Step> steps = Steps();
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[2], (Step{0x06, 1, 400})) << "the selected step keeps its delay";
    EXPECT_EQ(steps[3], (Step{0x05, 1, 35}));
    EXPECT_EQ(steps[4], (Step{0x05, 2, 1}));
    EXPECT_EQ(steps[5], (Step{0x07, 1, 400})) << "the former steps 3 and 4 follow";
    EXPECT_EQ(steps[6], (Step{0x08, 1, 400}));
    EXPECT_EQ(edit.selectedAction, 4);
    EXPECT_EQ(edit.insertIndex, 5);
    EXPECT_TRUE(edit.inserting);

    // With nothing selected the recording replaces every step.
    edit.selectedAction = -1;
    r.StopRecording();
    // The insertion point is decided here from the selection, so the selection has to be cleared
    // before this call.
    r.ChooseInsertionPoint();
    r.StartRecording(250);
    After(10, kKeyA, 0);
    EXPECT_EQ(Steps(), (std::vector<Step>{{0x04, 1, 1}}));
    EXPECT_EQ(edit.editActions[1].code, 0) << "the old steps are zeroed";
}

TEST_F(Recording, LimitsEndTheRecording) {
    struct Case {
        int stored;
        std::uint16_t delay;
        bool recorded;
        int count;
    };
    // The 230th step is recorded and ends the recording; an event that finds the estimate at
    // 230 units (115 steps of 200 ms take two each) is not recorded and ends it.
    for (const Case c : {Case{229, 1, true, 230}, Case{115, 200, false, 115}}) {
        SCOPED_TRACE(c.stored);
        edit = {};
        Prefill(c.stored, c.delay);
        MacroRecorder& r = Recorder(9);
        r.ChooseInsertionPoint();
        r.StartRecording(1);
        // The second case sends B because the memory still holds A's press from the first. With A
        // again, the refusal could come from the repeat check and not from the limit.
        const auto outcome = After(10, c.recorded ? kKeyA : kKeyB, 0);
        EXPECT_EQ(outcome.recorded, c.recorded);
        EXPECT_TRUE(outcome.stopped);
        EXPECT_FALSE(r.IsRecording());
        EXPECT_EQ(edit.editCount, c.count);
        EXPECT_FALSE(After(10, kKeyF5, 0).recorded) << "nothing after the stop";
    }
}

} // namespace
} // namespace velqor
