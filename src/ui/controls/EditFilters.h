#pragma once

// textchanged handlers of numeric edits: the edit keeps only digits (and "-" for the signed
// form), written back in one SetText with the caret at the end, only when something went.

#include "platform/dui/Edit.h"

namespace velqor {

void FilterEditDigits(dui::CRichEditUI* edit, QString text);
void FilterEditSignedDigits(dui::CRichEditUI* edit, QString text);

} // namespace velqor
