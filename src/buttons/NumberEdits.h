#pragma once

// The button page's number edits: a count from 1 up to a maximum.

#include "platform/dui/Edit.h"
#include "ui/text/TextUtilities.h"

namespace velqor {

// The edit's value within 1 .. max; a value outside is replaced in the edit too.
inline int CommitCount(dui::CEditUI& edit, int max) {
    const long long value = LeadingInteger(edit.GetText());
    if (value >= 1 && value <= max)
        return static_cast<int>(value);
    const int clamped = value < 1 ? 1 : max;
    edit.SetText(QString::number(clamped));
    return clamped;
}

// While typing: digits only, and a value above max becomes max at once.
inline void FilterCount(dui::CEditUI& edit, int max) {
    const QString text = edit.GetText();
    QString digits = FilterDigits(text);
    if (LeadingInteger(digits) > max)
        digits = QString::number(max);
    if (digits != text)
        edit.SetText(digits);
}

} // namespace velqor
