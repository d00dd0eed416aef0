#pragma once

// Macro recording: hooked key and mouse button events become press and release steps of the
// working copy, each with the time to the next event as its delay.

#include "model/MacroWorkingCopy.h"
#include "model/ModelTable.h"
#include "platform/win/Messages.h"
#include "ui/keys/KeyboardLayout.h"

#include <cstdint>
#include <optional>

namespace velqor {

enum MacroDelayMode : int {
    DELAY_MEASURED = 0, // the time measured between the events
    DELAY_DEFAULT = 1,  // the default delay taken when the recording starts
    DELAY_MINIMAL = 2,  // 1 ms
};

// A hooked event as the hooks post it: wParam (mouse message or virtual key) and lParam.
struct HookEvent {
    win::WPARAM message = 0;
    win::LPARAM flag = 0;
    friend bool operator==(const HookEvent&, const HookEvent&) = default;
};

// What every recorder of the program shares: the last hooked event that reached one, recorded
// or not. It is never cleared, so it carries over from one recording to the next.
struct RecorderMemory {
    std::optional<HookEvent> lastHookEvent;
};

RecorderMemory& ProgramRecorderMemory();

class MacroRecorder {
public:
    // The working copy and the layout must outlive the recorder.
    MacroRecorder(const ModelDescriptor& model, MacroWorkingCopy& edit,
                  const KeyboardLayout& layout, RecorderMemory& memory = ProgramRecorderMemory());

    MacroDelayMode delayMode = DELAY_DEFAULT;

    // Where a recording about to start goes: with no step selected it replaces every step,
    // otherwise it goes in after the selected step.
    void ChooseInsertionPoint();

    // Starts measuring; defaultDelay serves DELAY_DEFAULT, randomDelay is given to every
    // recorded step on models whose steps carry one.
    void StartRecording(std::uint16_t defaultDelay, std::uint8_t randomDelay = 0);
    void StopRecording();
    bool IsRecording() const { return isRecording_; }

    struct Outcome {
        bool recorded; // a step was added: the action list needs rebuilding
        bool stopped;  // a limit ended the recording: the page ends its side of it
    };

    // One hooked event (WM_HOOK_INPUT or WM_HOOK_INPUT2). Ignored while not recording.
    Outcome RecordInputEvent(win::WPARAM message, win::LPARAM flag);

private:
    const ModelDescriptor& model_;
    MacroWorkingCopy& edit_;
    const KeyboardLayout& layout_;
    RecorderMemory& memory_;
    bool isRecording_ = false;
    bool eventPending_ = false;
    std::uint16_t defaultDelay_ = 0;
    std::uint8_t randomDelay_ = 0;
    std::uint32_t recordClock_ = 0;
};

} // namespace velqor
