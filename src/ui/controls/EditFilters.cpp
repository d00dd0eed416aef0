/*
 * Passes an edit's text through a digit filter and writes the result back if it differs.
 */
#include "ui/controls/EditFilters.h"

#include "ui/text/TextUtilities.h"

namespace velqor {

namespace {
void Replace(dui::CRichEditUI* edit, const QString& text, const QString& filtered) {
    // Leaving unchanged text alone keeps the user's caret in place and stops repeated rewriting.
    if (!edit || filtered == text)
        return;
    edit->SetText(filtered);
    edit->SetSel(static_cast<int>(filtered.size()), static_cast<int>(filtered.size()));
}
} // namespace

void FilterEditDigits(dui::CRichEditUI* edit, QString text) {
    Replace(edit, text, FilterDigits(text));
}

void FilterEditSignedDigits(dui::CRichEditUI* edit, QString text) {
    Replace(edit, text, FilterSignedDigits(text));
}

} // namespace velqor
