// The macro page's action list editor: the working copy of the open macro, its rows, the
// detail panel of the selected action, and the save back into the library.

#include "buttons/ProgramKeyboardLayout.h"
#include "macros/MacroPage.h"
#include "platform/dui/DialogBuilder.h"
#include "platform/dui/Edit.h"
#include "platform/dui/List.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/ResourceManager.h"
#include "platform/win/Trace.h"
#include "ui/keys/KeyNames.h"
#include "ui/popups/MsgWnd.h"
#include "ui/text/TextUtilities.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstring>

namespace velqor {

namespace {

constexpr int kActionRowHeight = 30;
// Wait before TIMER_MACRO_SCROLL fires after an insertion inside the list.
constexpr unsigned kScrollDelayMs = 50;
// Items of the mouse-button combo: forward comes before backward.
constexpr std::array<std::uint8_t, 5> kMouseButtonCodes{MACRO_BUTTON_LEFT, MACRO_BUTTON_RIGHT,
                                                        MACRO_BUTTON_MIDDLE, MACRO_BUTTON_FORWARD,
                                                        MACRO_BUTTON_BACKWARD};

const QString kIconMouse = QStringLiteral("icons/mouse.svg");
const QString kIconKey = QStringLiteral("icons/key.svg");
const QString kIconMove = QStringLiteral("icons/move.svg");
const QString kIconKeyUp = QStringLiteral("icons/key_up.svg");
const QString kIconKeyDown = QStringLiteral("icons/key_down.svg");

QString Text(const QString& key) {
    return dui::CResourceManager::GetInstance().GetText(key);
}

QString UsageName(std::int32_t usage) {
    return GetHidUsageName(usage, ProgramKeyboardLayout(), Text);
}

// Tests one closed range from LEFT to FORWARD. A code outside it is shown with the key icon and on
// the keyboard tab.
bool IsMouseButton(std::uint8_t code) {
    return code >= MACRO_BUTTON_LEFT && code <= MACRO_BUTTON_FORWARD;
}

QString MoveText(const MacroActionXy& action) {
    return QString::asprintf("%s: X: %d Y: %d",
                             qUtf8Printable(Text(QStringLiteral("mouse_move_text"))), action.x,
                             action.y);
}

// Mouse buttons take the same way as keys, so their names also come from GetHidUsageName.
QString KeysText(const MacroActionXy& action) {
    return action.kind == ACTION_MOVE ? MoveText(action) : UsageName(action.code);
}

} // namespace

// A negative index closes the editor, and one past the end leaves the present macro open.
// openMacro only points into the library, while the edits go to the working copy, so the record
// keeps its saved actions until SaveEditedMacro stores the copy.
void MacroPageUI::LoadMacroIntoEditor(int index) {
    if (index < 0) {
        CloseEditor();
        return;
    }
    if (!macroList || macroList->empty()) {
        openMacro = nullptr;
        return;
    }
    if (static_cast<std::size_t>(index) >= macroList->size())
        return;
    openMacro = (*macroList)[static_cast<std::size_t>(index)].get();
    LoadWorkingCopy(edit, *openMacro);
    RebuildActionList();
}

void MacroPageUI::RebuildActionList() {
    if (!actionRows_)
        return;
    actionRows_->RemoveAll();
    if (detailTab_)
        detailTab_->SetVisible(false);
    // Each row is added before it is filled, since FillActionRow looks its row up by position in
    // the list.
    for (int i = 0; i < edit.editCount; ++i) {
        actionRows_->Add(NewActionRow());
        FillActionRow(i);
    }
    if (edit.editCount == 0) {
        // With no selection, the next InsertMoveAction appends instead of inserting after a row.
        edit.selectedAction = -1;
        return;
    }
    SelectNewestAction();
}

// If the skin cannot be built, a plain container takes its place, so the list still has one row
// per action and positions keep matching editActions.
dui::CControlUI* MacroPageUI::NewActionRow() {
    dui::CDialogBuilder builder;
    dui::CControlUI* row = builder.Create(actionRowSkin_, {}, nullptr, m_pManager);
    if (!row)
        row = new dui::CListContainerElementUI;
    row->SetFixedHeight(kActionRowHeight);
    return row;
}

// While inserting, insertIndex is the place after the new action, so the new one is at insertIndex
// - 1. Otherwise it is the last action and is scrolled into view at once; an inserted one is left
// to the timer.
void MacroPageUI::SelectNewestAction() {
    if (edit.inserting) {
        SelectActionRow(edit.insertIndex - 1);
        if (m_pManager && m_pManager->GetRoot())
            m_pManager->SetTimer(m_pManager->GetRoot(), TIMER_MACRO_SCROLL, kScrollDelayMs);
    } else {
        SelectActionRow(edit.editCount - 1);
        actionRows_->EnsureVisible(edit.editCount - 1);
    }
}

// Called when the working copy already has the new action, so the list must be exactly one row
// short; any other difference leads to a full rebuild. With five rows, six actions and insertIndex
// 3, the new row goes to 2, row 1 is filled again and rows 3 to 5 get new numbers. An insertIndex
// of -1 means the end, here row 5.
void MacroPageUI::ShowInsertedAction() {
    if (!actionRows_ || actionRows_->GetCount() != edit.editCount - 1) {
        RebuildActionList();
        return;
    }
    // One row more: the steps after it move down one number, the step before it has its new
    // delay.
    const int at = edit.insertIndex == -1 ? edit.editCount - 1 : edit.insertIndex - 1;
    actionRows_->AddAt(NewActionRow(), at);
    FillActionRow(at);
    if (at > 0)
        FillActionRow(at - 1);
    for (int row = at + 1; row < edit.editCount; ++row)
        SetRowNumber(row);
    SelectNewestAction();
}

// Rows count from 0 and are shown from 1. Only the number label changes, as the rest of a shifted
// row still fits its action.
void MacroPageUI::SetRowNumber(int row) {
    if (auto* item = dynamic_cast<dui::CContainerUI*>(actionRows_->GetItemAt(row))) {
        if (dui::CControlUI* num = item->FindSubControl(QStringLiteral("num")))
            num->SetText(QString::number(row + 1));
    }
}

// Writes one action into its row. The delay is kept in milliseconds and shown in seconds with
// three decimals, so 1250 reads 1.250. Labels that the row's skin lacks are passed over.
void MacroPageUI::FillActionRow(int row) {
    auto* item =
        actionRows_ ? dynamic_cast<dui::CContainerUI*>(actionRows_->GetItemAt(row)) : nullptr;
    if (!item || row < 0 || row >= kMacroActionLimit)
        return;
    const MacroActionXy& action = edit.editActions[static_cast<std::size_t>(row)];
    const auto set = [item](const char* name, const QString& text) {
        if (dui::CControlUI* label = item->FindSubControl(QLatin1String(name))) {
            // Keeps the label from looking the finished text up as a resource key.
            label->SetResourceText(false);
            label->SetText(text);
        }
    };
    const auto image = [item](const char* name, const QString& file) {
        if (dui::CControlUI* label = item->FindSubControl(QLatin1String(name)))
            label->SetBkImage(file);
    };
    set("num", QString::number(row + 1));
    if (action.kind == ACTION_MOVE) {
        image("icon", kIconMove);
        image("action", kIconMove);
    } else if (action.kind == ACTION_PRESS || action.kind == ACTION_RELEASE) {
        image("icon", IsMouseButton(action.code) ? kIconMouse : kIconKey);
        image("action", action.kind == ACTION_PRESS ? kIconKeyDown : kIconKeyUp);
    } else {
        // An action of another kind gets its number only; its icons and texts stay as they were.
        return;
    }
    set("keys", KeysText(action));
    set("delay", QString::asprintf("%.3f %s",
                                   static_cast<double>(static_cast<float>(action.delay) / 1000.0f),
                                   qUtf8Printable(Text(QStringLiteral("second_text")))));
    // A maximum of 0 means the model has no random delay, and the label is then left alone.
    if (Model().macroLimits.randomDelayMax != 0)
        set("randdelay", QString::asprintf("%d MS", action.randomDelay));
}

// The row controls stay where they are; only their contents are written anew from the swapped
// actions.
void MacroPageUI::RedrawSwappedRows(int a, int b) {
    FillActionRow(a);
    FillActionRow(b);
}

// A row must exist both in the list and in the working copy, because the two can differ while
// actions are being added. Besides marking the row, this sets selectedAction, which the detail
// panel's changes are applied to.
void MacroPageUI::SelectActionRow(int row) {
    if (!actionRows_ || row < 0 || row >= actionRows_->GetCount() || row >= edit.editCount)
        return;
    actionRows_->SelectItem(row, false, false);
    edit.selectedAction = row;
    if (detailTab_)
        detailTab_->SetVisible(true);
    ShowActionDetail(edit.editActions[static_cast<std::size_t>(row)]);
}

// Key names are looked up when a row is filled, so rows on show keep their old names until they
// are filled again. The smaller of the two counts keeps the loop inside both the list and the
// working copy.
void MacroPageUI::RefreshKeyNames() {
    const int rows = actionRows_ ? std::min(edit.editCount, actionRows_->GetCount()) : 0;
    for (int i = 0; i < rows; ++i)
        FillActionRow(i);
    if (SelectedIsRow())
        ShowActionDetail(edit.editActions[static_cast<std::size_t>(edit.selectedAction)]);
}

// Picks the tab by the kind of action: 2 for a move, 1 for a mouse button, 0 for a key. Each tab
// has its own delay and random-delay fields; randomEdit remembers which one the last line writes.
void MacroPageUI::ShowActionDetail(const MacroActionXy& action) {
    if (!detailTab_)
        return;
    // The parameter edit hides the member of that name, so the working copy cannot be reached in
    // here.
    const auto write = [](dui::CEditUI* edit, int value) {
        if (edit)
            edit->SetText(QString::number(value));
    };
    dui::CRichEditUI* randomEdit = nullptr;
    if (action.kind == ACTION_MOVE) {
        detailTab_->SelectItem(2);
        write(detailXEdit_, action.x);
        write(detailYEdit_, action.y);
        write(moveDelayEdit_, action.delay);
        randomEdit = moveRandomEdit_;
    } else if (IsMouseButton(action.code)) {
        detailTab_->SelectItem(1);
        // The position in kMouseButtonCodes is also the combo's item number; ChooseMouseButton
        // turns it back into a code.
        const auto item =
            std::find(kMouseButtonCodes.begin(), kMouseButtonCodes.end(), action.code);
        if (mouseButtonCombo_)
            mouseButtonCombo_->SelectItem(static_cast<int>(item - kMouseButtonCodes.begin()), false,
                                          false);
        write(mouseDelayEdit_, action.delay);
        randomEdit = mouseRandomEdit_;
    } else {
        detailTab_->SelectItem(0);
        if (actionKeyEdit_)
            actionKeyEdit_->SetText(UsageName(action.code));
        write(keyDelayEdit_, action.delay);
        randomEdit = keyRandomEdit_;
    }
    write(randomEdit, action.randomDelay);
}

bool MacroPageUI::SelectedIsRow() const {
    return edit.selectedAction >= 0 && edit.selectedAction < edit.editCount && actionRows_ &&
           edit.selectedAction < actionRows_->GetCount();
}

// The pointer leads into editActions, so it stands for a place and not for an action: after a move
// or a deletion that place may hold another one.
MacroActionXy* MacroPageUI::SelectedAction() {
    return SelectedIsRow() ? &edit.editActions[static_cast<std::size_t>(edit.selectedAction)]
                           : nullptr;
}

// Does nothing when the working copy is full. The new move goes behind the selected action, or to
// the end when none is selected.
void MacroPageUI::InsertMoveAction() {
    if (!openMacro || edit.editCount >= kMacroActionLimit)
        return;
    defaultDelay = ReadDefaultDelay();
    // Limits each axis to -999 to 999, so a typed 1500 becomes 999; a missing field gives 0.
    const auto axis = [](const dui::CRichEditUI* edit) {
        return edit ? static_cast<std::int32_t>(
                          std::clamp(LeadingInteger(edit->GetText()), -999LL, 999LL))
                    : 0;
    };
    MacroActionXy move{};
    move.code = MACRO_MOUSE_MOVE;
    move.kind = ACTION_MOVE;
    move.delay = defaultDelay;
    move.x = axis(moveXEdit_);
    move.y = axis(moveYEdit_);
    if (Model().macroLimits.randomDelayMax != 0)
        move.randomDelay = randomDelayDefault;
    if (edit.selectedAction >= 0) {
        // With action 2 selected, the insertion starts at 3.
        edit.inserting = true;
        edit.insertIndex = edit.insertStart = edit.selectedAction + 1;
    } else {
        edit.insertIndex = -1;
    }
    InsertMacroAction(edit, move);
    ShowSaveBar(true);
    RebuildActionList();
    // Cleared only now, because SelectNewestAction, reached through the rebuild, reads it to find
    // the new row.
    edit.inserting = false;
}

// The first row has nothing above it and is refused. The selection follows the moved action, so a
// repeated call carries the same one further up.
void MacroPageUI::MoveActionUp() {
    const int c = actionRows_ ? actionRows_->GetCurSel() : -1;
    if (c < 1 || c >= edit.editCount)
        return;
    std::swap(edit.editActions[static_cast<std::size_t>(c)],
              edit.editActions[static_cast<std::size_t>(c - 1)]);
    RedrawSwappedRows(c, c - 1);
    SelectActionRow(c - 1);
    ShowSaveBar(true);
}

void MacroPageUI::MoveActionDown() {
    const int c = actionRows_ ? actionRows_->GetCurSel() : -1;
    if (c < 0 || c >= edit.editCount - 1)
        return;
    std::swap(edit.editActions[static_cast<std::size_t>(c)],
              edit.editActions[static_cast<std::size_t>(c + 1)]);
    RedrawSwappedRows(c, c + 1);
    SelectActionRow(c + 1);
    ShowSaveBar(true);
}

void MacroPageUI::DeleteAction() {
    const int s = edit.selectedAction;
    if (!SelectedIsRow())
        return;
    // Closes the gap: with five actions and s = 1, actions 2 to 4 move to 1 to 3. Copying forwards
    // is right for this overlap, since the target starts before the source.
    std::copy(edit.editActions.begin() + s + 1, edit.editActions.begin() + edit.editCount,
              edit.editActions.begin() + s);
    --edit.editCount;
    actionRows_->RemoveAt(s);
    if (edit.editCount == 0) {
        edit.selectedAction = -1;
        if (detailTab_)
            detailTab_->SetVisible(false);
    } else if (s == edit.editCount) {
        // The last action was deleted, so the one before it is selected. In the other case the
        // action that moved into place s is selected.
        SelectActionRow(edit.editCount - 1);
    } else {
        for (int row = s; row < edit.editCount; ++row)
            SetRowNumber(row);
        SelectActionRow(s);
    }
    ShowSaveBar(true);
}

// Empties only the working copy; the library keeps the macro's actions until the next save.
void MacroPageUI::ClearAllActions() {
    if (!openMacro)
        return;
    ClearWorkingCopy(edit);
    ShowSaveBar(true);
    RebuildActionList();
}

void MacroPageUI::ChooseMouseButton(int item) {
    if (item < 0 || item >= static_cast<int>(kMouseButtonCodes.size()))
        return;
    if (MacroActionXy* action = SelectedAction()) {
        action->code = kMouseButtonCodes[static_cast<std::size_t>(item)];
        FillActionRow(edit.selectedAction);
    }
    ShowSaveBar(true);
}

void MacroPageUI::CaptureActionKey(std::int32_t virtualKey) {
    std::int32_t usage = 0;
    // A key without a usage is stored as 0, whatever the failed call may have left in the
    // variable.
    if (!VirtualKeyToHidUsage(virtualKey, usage, ProgramKeyboardLayout()))
        usage = 0;
    // The code field of an action is one byte wide, so the name shown and the code stored both use
    // the low byte.
    usage &= 0xFF;
    if (actionKeyEdit_)
        actionKeyEdit_->SetText(UsageName(usage));
    if (MacroActionXy* action = SelectedAction()) {
        action->code = static_cast<std::uint8_t>(usage);
        FillActionRow(edit.selectedAction);
    }
    ShowSaveBar(true);
}

void MacroPageUI::ApplyMoveActionXY(int x, int y) {
    MacroActionXy* action = SelectedAction();
    if (!action)
        return;
    action->x = x;
    action->y = y;
    ShowSaveBar(true);
    FillActionRow(edit.selectedAction);
}

std::int32_t MacroPageUI::EstimateMacroUnits() const {
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function.
    const std::int32_t total = velqor::EstimateMacroUnits(Model(), edit);
    win::Trace("iTotalNum = %d\r\n", total);
    return total;
}

// The length is tested before anything is written, so a refused macro leaves both the record and
// the file untouched; a total of exactly MACRO_UNITS_MAX still passes. False means too long, and
// having no open macro counts as success. RenameMacro depends on this result to decide whether it
// must save the library itself.
bool MacroPageUI::SaveEditedMacro() {
    if (EstimateMacroUnits() > MACRO_UNITS_MAX) {
        ShowMsgWnd(mainWindow, QStringLiteral("macro_too_long_text"));
        return false;
    }
    if (!openMacro)
        return true;
    StoreWorkingCopy(edit, *openMacro);
    SaveLibrary();
    // Posted after the record is updated and saved, so whoever handles the message finds the new
    // actions.
    PostLibraryChange(page_message::WM_MACRO_CHANGED);
    return true;
}

} // namespace velqor
