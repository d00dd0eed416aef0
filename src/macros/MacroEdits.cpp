// The macro page's number edits (filtered while typing, committed on leaving them) and the
// action-key edit, which takes its key through the keyboard hook.

#include "macros/MacroPage.h"
#include "platform/dui/Edit.h"
#include "ui/controls/EditFilters.h"
#include "ui/text/TextUtilities.h"

#include <algorithm>
#include <cstring>

namespace velqor {

namespace {

// Applies in both directions, so a typed x or y stays within -999 to 999 while typing and again
// when it is committed.
constexpr long long kMoveLimit = 999;

// A missing edit reads as 0. ReadDefaultDelay relies on this when defaultDelayEdit_ is null: its
// clamp then turns the 0 into a delay of 1.
long long ValueOf(const dui::CEditUI* edit) {
    return edit ? LeadingInteger(edit->GetText()) : 0;
}

// Replaces a typed number beyond a bound with the bound.
void BoundTyped(dui::CRichEditUI* edit, long long low, long long high) {
    const long long value = ValueOf(edit);
    if (value > high)
        edit->SetText(QString::number(high));
    else if (value < low)
        edit->SetText(QString::number(low));
}

} // namespace

void MacroPageUI::OnTextChanged(dui::CControlUI* sender) {
    // The null test keeps absent edits from matching. The random-delay edits, for example, stay
    // null in a model whose randomDelayMax is 0.
    const auto is = [sender](const dui::CRichEditUI* edit) { return edit && sender == edit; };
    auto* edit = dynamic_cast<dui::CRichEditUI*>(sender);
    if (!edit)
        return;
    const MacroLimits& limits = Model().macroLimits;
    if (is(moveXEdit_) || is(moveYEdit_) || is(detailXEdit_) || is(detailYEdit_)) {
        // The filter has to run first, because BoundTyped reads the text that the edit holds after
        // it.
        FilterEditSignedDigits(edit, edit->GetText());
        BoundTyped(edit, -kMoveLimit, kMoveLimit);
    } else if (is(keyDelayEdit_) || is(mouseDelayEdit_) || is(moveDelayEdit_) ||
               is(defaultDelayEdit_)) {
        FilterEditDigits(edit, edit->GetText());
        // The lower bound while typing is 0, although a commit raises the delay to 1. A typed 0
        // can therefore stand until the edit is left.
        if (limits.correctsDelayEdits)
            BoundTyped(edit, 0, limits.typedDelayMax);
    } else if (is(defaultRandomEdit_) || is(keyRandomEdit_) || is(mouseRandomEdit_) ||
               is(moveRandomEdit_)) {
        FilterEditDigits(edit, edit->GetText());
        BoundTyped(edit, 0, limits.randomDelayMax);
    }
}

void MacroPageUI::OnKillFocus(dui::CControlUI* sender) {
    CommitEdit(sender);
}

void MacroPageUI::OnReturn(dui::CControlUI* sender) {
    CommitEdit(sender);
}

void MacroPageUI::CommitEdit(dui::CControlUI* sender) {
    const auto is = [sender](const dui::CRichEditUI* edit) { return edit && sender == edit; };
    if (is(keyDelayEdit_) || is(mouseDelayEdit_)) {
        CommitActionDelay(static_cast<dui::CRichEditUI*>(sender), false);
    } else if (is(moveDelayEdit_)) {
        CommitActionDelay(moveDelayEdit_, true);
    } else if (is(detailXEdit_) || is(detailYEdit_)) {
        const MacroActionXy* action = SelectedAction();
        if (!action)
            return;
        // Only the edited coordinate comes from the text; the other is taken from the action. With
        // an action at (5, 7), committing 12 in the x edit applies (12, 7).
        const auto typed = static_cast<int>(
            std::clamp(ValueOf(static_cast<dui::CEditUI*>(sender)), -kMoveLimit, kMoveLimit));
        if (is(detailXEdit_))
            ApplyMoveActionXY(typed, action->y);
        else
            ApplyMoveActionXY(action->x, typed);
    } else if (is(defaultDelayEdit_)) {
        CommitDefaultDelay();
    } else if (is(defaultRandomEdit_)) {
        // The value is bounded while it is still a long long, since narrowing first would wrap:
        // 300 would become 44 instead of the maximum.
        randomDelayDefault = static_cast<std::uint8_t>(std::clamp<long long>(
            ValueOf(defaultRandomEdit_), 0, Model().macroLimits.randomDelayMax));
    } else if (is(keyRandomEdit_) || is(mouseRandomEdit_) || is(moveRandomEdit_)) {
        CommitRandomDelay(static_cast<dui::CRichEditUI*>(sender));
    }
}

// Stores the typed delay in the selected step and refreshes its row. The parameter edit hides the
// page's member of the same name, so the working copy is reached as this->edit.
void MacroPageUI::CommitActionDelay(dui::CRichEditUI* edit, bool onlyListedRow) {
    const MacroLimits& limits = Model().macroLimits;
    const long long typed = ValueOf(edit);
    // The stored delay is at least 1 in every model, but the text is corrected only where
    // correctsDelayEdits is set. Elsewhere a typed 0 stays visible while the step gets 1.
    const long long bounded = std::clamp<long long>(typed, 1, limits.typedDelayMax);
    if (limits.correctsDelayEdits && bounded != typed)
        edit->SetText(QString::number(bounded));
    MacroActionXy* action = SelectedAction();
    if (action) {
        action->delay = static_cast<std::uint16_t>(bounded);
        FillActionRow(this->edit.selectedAction);
    }
    // The key and mouse edits pass false and raise the save bar even with no step selected; the
    // move delay edit raises it only when a step took the value.
    if (action || !onlyListedRow)
        ShowSaveBar(true);
}

void MacroPageUI::CommitRandomDelay(dui::CRichEditUI* edit) {
    MacroActionXy* action = SelectedAction();
    if (!action)
        return;
    // Bounded before the narrowing to eight bits, as for the default random delay.
    action->randomDelay = static_cast<std::uint8_t>(
        std::clamp<long long>(ValueOf(edit), 0, Model().macroLimits.randomDelayMax));
    FillActionRow(this->edit.selectedAction);
    // A changed random delay is an unsaved edit like any other.
    ShowSaveBar(true);
}

// Corrects the text whatever correctsDelayEdits says, unlike CommitActionDelay. It changes no
// step, so the save bar is left alone.
void MacroPageUI::CommitDefaultDelay() {
    if (!defaultDelayEdit_)
        return;
    const long long typed = ValueOf(defaultDelayEdit_);
    const long long bounded = std::clamp<long long>(typed, 1, Model().macroLimits.typedDelayMax);
    if (bounded != typed)
        defaultDelayEdit_->SetText(QString::number(bounded));
}

// Commits first so that the edit shows the same number the caller gets, then clamps once more,
// which covers a missing edit.
std::uint16_t MacroPageUI::ReadDefaultDelay() {
    CommitDefaultDelay();
    return static_cast<std::uint16_t>(
        std::clamp<long long>(ValueOf(defaultDelayEdit_), 1, Model().macroLimits.typedDelayMax));
}

// The byte is claimed even when there is no hook table. Each table entry is tested separately, so
// an absent one skips only its own step.
void MacroPageUI::StartActionKeyCapture() {
    ClaimCaptureByte(kActionKeyByte);
    if (!hookTable)
        return;
    if (hookTable->installhook)
        hookTable->installhook(mainWindow);
    if (hookTable->enablehook)
        hookTable->enablehook(1);
    if (hookTable->mousewheelenable)
        hookTable->mousewheelenable(0);
}

void MacroPageUI::StopActionKeyCapture() {
    // The byte goes with the focus, so that no later key lands in this edit.
    ReleaseHooks(kActionKeyByte);
}

void MacroPageUI::ClaimCaptureByte(int byte) {
    if (!captureFlags)
        return;
    // Clearing the whole array first leaves one capture byte set at a time, across all models and
    // all uses. Claiming a byte therefore ends any other claim.
    std::memset(captureFlags->bytes, 0, sizeof captureFlags->bytes);
    // Each model has three consecutive bytes, picked by its displayIndex: index 4 with
    // kActionKeyByte (2) gives byte 14.
    captureFlags->bytes[3 * Model().displayIndex + byte] = 1;
}

// Clears just the given byte, unlike ClaimCaptureByte, so another claim survives. The mouse hook
// is removed too, although StartActionKeyCapture does not install one.
void MacroPageUI::ReleaseHooks(int byte) {
    if (captureFlags)
        captureFlags->bytes[3 * Model().displayIndex + byte] = 0;
    if (!hookTable)
        return;
    if (hookTable->removehook)
        hookTable->removehook();
    if (hookTable->removemousehook)
        hookTable->removemousehook();
    if (hookTable->enablemousehook)
        hookTable->enablemousehook(0);
    if (hookTable->enablehook)
        hookTable->enablehook(0);
    if (hookTable->mousewheelenable)
        hookTable->mousewheelenable(0);
}

} // namespace velqor
