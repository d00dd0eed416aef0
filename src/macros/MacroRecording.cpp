#include "macros/MacroPage.h"

namespace velqor {

void MacroPageUI::OnRecordBoxClick() {}
void MacroPageUI::StartRecording() {}
void MacroPageUI::StopRecording() {}
void MacroPageUI::RecordInputEvent(win::WPARAM, win::LPARAM) {}
void MacroPageUI::ImportMacro() {}
void MacroPageUI::ExportMacroDirectory() {}
void MacroPageUI::ImportMacroDirectory() {}

} // namespace velqor
