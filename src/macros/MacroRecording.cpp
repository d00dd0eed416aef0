// The macro page's recording: the record box starts and stops it, and the device page hands it
// every hooked event while the page's recording byte is set.

#include "macros/MacroPage.h"
#include "platform/dui/Button.h"
#include "ui/popups/PopupWindow.h"

namespace velqor {

namespace {

// Without the hook library nothing could be recorded.
bool HooksLoaded(const hook::HookTable* table) {
    return table && table->installhook && table->installmousehook;
}

} // namespace

void MacroPageUI::OnRecordBoxClick() {
    if (!openMacro || (!IsRecording() && !HooksLoaded(hookTable))) {
        if (recordBox_)
            recordBox_->SetCheck(false);
        return;
    }
    if (IsRecording()) {
        StopRecording();
        return;
    }
    recorder_.ChooseInsertionPoint();
    StartRecording();
}

void MacroPageUI::StartRecording() {
    SetTextKey(recordBox_, QStringLiteral("stop_recording_text"));
    defaultDelay = ReadDefaultDelay();
    ClaimCaptureByte(kRecordingByte);
    if (HooksLoaded(hookTable)) {
        hookTable->installhook(mainWindow);
        hookTable->installmousehook(mainWindow);
        if (hookTable->enablehook)
            hookTable->enablehook(1);
        if (hookTable->mousewheelenable)
            hookTable->mousewheelenable(0);
    }
    recorder_.StartRecording(defaultDelay, randomDelayDefault);
}

void MacroPageUI::StopRecording() {
    recorder_.StopRecording();
    SetTextKey(recordBox_, QStringLiteral("start_recording_text"));
    if (recordBox_)
        recordBox_->SetCheck(false);
    ReleaseHooks(kRecordingByte);
    // The recorded steps are unsaved edits of the open macro.
    ShowSaveBar(true);
}

void MacroPageUI::RecordInputEvent(win::WPARAM message, win::LPARAM flag) {
    if (!IsRecording())
        return;
    const MacroRecorder::Outcome outcome = recorder_.RecordInputEvent(message, flag);
    if (outcome.stopped)
        StopRecording();
    if (outcome.recorded)
        ShowInsertedAction();
}

} // namespace velqor
