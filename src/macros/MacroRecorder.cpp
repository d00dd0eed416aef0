/*
 * Turns hooked key and mouse events into steps of a working copy that the recorder refers to but
 * does not own. The insertion point is chosen before recording starts, since later events rely on
 * the indexes it leaves there. An event that passes the duplicate and capacity checks is
 * translated to a code and kind, its delay is written back to the preceding step, and then the new
 * step goes in.
 */
#include "macros/MacroRecorder.h"

#include "platform/hook/HookMessages.h"
#include "platform/win/Clock.h"
#include "ui/keys/KeyNames.h"

#include <algorithm>

namespace velqor {

namespace {

struct RecordedStep {
    std::int32_t code;
    MacroActionKind kind;
};

std::uint32_t Tick() {
    // The low 32 bits of the millisecond clock; differences stay right across its wrap.
    return static_cast<std::uint32_t>(win::GetClock().Now());
}

MacroActionKind PressOrRelease(bool release) {
    return release ? ACTION_RELEASE : ACTION_PRESS;
}

} // namespace

// Built on the first call and kept until the program ends, so the duplicate check outlives any
// single recorder.
RecorderMemory& ProgramRecorderMemory() {
    static RecorderMemory memory;
    return memory;
}

MacroRecorder::MacroRecorder(const ModelDescriptor& model, MacroWorkingCopy& edit,
                             const KeyboardLayout& layout, RecorderMemory& memory)
    : model_(model)
    , edit_(edit)
    , layout_(layout)
    , memory_(memory) {}

void MacroRecorder::ChooseInsertionPoint() {
    if (edit_.selectedAction < 0) {
        ClearWorkingCopy(edit_);
        return;
    }
    // With step 2 selected, both indexes become 3. insertStart keeps that value so that
    // RecordInputEvent can recognise the first event and leave the delay of step 2 alone.
    edit_.insertIndex = edit_.selectedAction + 1;
    edit_.insertStart = edit_.insertIndex;
    edit_.inserting = true;
}

void MacroRecorder::StartRecording(std::uint16_t defaultDelay, std::uint8_t randomDelay) {
    isRecording_ = true;
    eventPending_ = true;
    defaultDelay_ = defaultDelay;
    randomDelay_ = randomDelay;
    recordClock_ = Tick();
}

void MacroRecorder::StopRecording() {
    isRecording_ = false;
    eventPending_ = false;
}

MacroRecorder::Outcome MacroRecorder::RecordInputEvent(win::WPARAM message, win::LPARAM flag) {
    if (!isRecording_) {
        return {false, false};
    }
    // A held key repeats its key-down; only the first one gets through.
    const HookEvent event{message, flag};
    // A release differs from its press in message or flag, so press, release, press passes in
    // full.
    if (memory_.lastHookEvent == event) {
        return {false, false};
    }
    memory_.lastHookEvent = event;
    // Tested before anything is added, so this event is dropped and the outcome is stopped without
    // recorded.
    if (EstimateMacroUnits(model_, edit_) >= static_cast<std::int32_t>(kMacroActionCount)) {
        StopRecording();
        return {false, true};
    }

    RecordedStep step{};
    // For the X buttons flag is the button number; for keys any nonzero flag means a release.
    const bool xButton = flag == 1 || flag == 2;
    switch (message) {
    case hook::WM_LBUTTONDOWN:
    case hook::WM_LBUTTONUP:
        step = {MACRO_BUTTON_LEFT, PressOrRelease(message == hook::WM_LBUTTONUP)};
        break;
    case hook::WM_RBUTTONDOWN:
    case hook::WM_RBUTTONUP:
        step = {MACRO_BUTTON_RIGHT, PressOrRelease(message == hook::WM_RBUTTONUP)};
        break;
    case hook::WM_MBUTTONDOWN:
    case hook::WM_MBUTTONUP:
        step = {MACRO_BUTTON_MIDDLE, PressOrRelease(message == hook::WM_MBUTTONUP)};
        break;
    case hook::WM_XBUTTONDOWN:
    case hook::WM_XBUTTONUP:
        if (xButton) {
            step = {flag == 1 ? MACRO_BUTTON_BACKWARD : MACRO_BUTTON_FORWARD,
                    PressOrRelease(message == hook::WM_XBUTTONUP)};
            break;
        }
        [[fallthrough]];
    default: {
        std::int32_t usage = 0;
        VirtualKeyToHidUsage(static_cast<std::int32_t>(message), usage, layout_);
        step = {usage, PressOrRelease(flag != 0)};
        break;
    }
    }

    if (eventPending_) {
        std::uint16_t delay = 1;
        if (delayMode == DELAY_MEASURED) {
            // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms. The cap
            // is applied in 32 bits, because a pause of 70000 ms narrowed first would turn into
            // 4464.
            const std::uint32_t elapsed = Tick() - recordClock_;
            delay = static_cast<std::uint16_t>(
                std::min<std::uint32_t>(elapsed, model_.macroLimits.recordedDelayCap));
        } else if (delayMode == DELAY_DEFAULT) {
            delay = defaultDelay_;
        }
        // The interval belongs to the step recorded before this event; the time before the
        // first event of a recording is stored nowhere.
        if (edit_.insertIndex < 0) {
            if (edit_.editCount >= 1) {
                edit_.editActions[static_cast<std::size_t>(edit_.editCount - 1)].delay = delay;
            }
        } else if (edit_.insertIndex != edit_.insertStart && edit_.insertIndex >= 1) {
            edit_.editActions[static_cast<std::size_t>(edit_.insertIndex - 1)].delay = delay;
        }
    }

    MacroActionXy action{};
    action.code = static_cast<std::uint8_t>(step.code);
    action.kind = step.kind;
    // Holds until the next event overwrites it. In measured mode, a press and a release 80 ms
    // apart leave 80 on the press and 1 on the release, if nothing follows.
    action.delay = 1;
    if (model_.macroEncoding == MACRO_ENCODING_RANDOM_DELAY) {
        action.randomDelay = randomDelay_;
    }
    InsertMacroAction(edit_, action);
    recordClock_ = Tick();
    eventPending_ = true;
    // Here the step was added, so both outcome flags can be true and the caller has to handle
    // each.
    const bool full = edit_.editCount >= static_cast<int>(kMacroActionCount);
    if (full) {
        StopRecording();
    }
    return {true, full};
}

} // namespace velqor
