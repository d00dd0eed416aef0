// The macro tab of the button page: the library's directories, the macros of the chosen one,
// and the repeat mode, loop count, left-click macro and colour of the macro bound to the slot.

#include "buttons/KeysPage.h"
#include "buttons/NumberEdits.h"
#include "platform/dui/Button.h"
#include "platform/dui/Edit.h"
#include "platform/dui/List.h"
#include "ui/popups/DpiColorWnd.h"

#include <algorithm>
#include <cstring>

namespace velqor {

namespace {

constexpr int kMacroRowHeight = 30;
constexpr int kLoopCountMax = 255;
// The picker opens under the colour button, this far to its left.
constexpr int kPickerLeftShift = 200;

QString FromRecord(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

dui::CListLabelElementUI* NameRow(const QString& name) {
    auto* row = new dui::CListLabelElementUI;
    row->SetText(name);
    row->SetToolTip(name);
    row->SetFixedHeight(kMacroRowHeight);
    return row;
}

// Alpha is forced to full: red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
std::uint32_t ArgbOf(const Colour& c) {
    return 0xFF000000u | static_cast<std::uint32_t>(c.red) << 16 |
           static_cast<std::uint32_t>(c.green) << 8 | static_cast<std::uint32_t>(c.blue);
}

// Copies a record's name into a key's 50-unit field, always terminated.
void CopyName(char16_t (&field)[kMacroNameUnits], std::u16string_view name) {
    // Clearing the whole field leaves no tail of a longer earlier name. The copy stops one unit
    // short of the field's end, which therefore stays zero.
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(name.begin(), std::min(name.size(), std::size(field) - 1), field);
}

} // namespace

// Keeps a pointer to the library, not a copy, so the library must stay alive while this page uses
// it. The macro rows are emptied too, because their indexes belong to the earlier contents.
void KeysPageUI::RefreshMacroDirectories(const MacroLibrary& library) {
    macroList = &library;
    if (directoryCombo_)
        directoryCombo_->RemoveAll();
    if (macroRows_)
        macroRows_->RemoveAll();
    macroRowIndexes.clear();
    directoryNames.clear();
    for (const auto& entry : library) {
        if (!entry || !entry->IsDirectoryRecord())
            continue;
        const QString name = FromRecord(entry->Directory());
        // Names and combo rows grow in step, so a combo row number is also an index into
        // directoryNames.
        directoryNames << name;
        if (directoryCombo_)
            directoryCombo_->Add(NameRow(name));
    }
}

// Lists the macros of one directory and notes for each row where its macro sits in the library.
// With a directory record at 0 and its macros at 1 and 3, rows 0 and 1 hold the indexes 1 and 3.
void KeysPageUI::RefreshMacroList(const QString& directory) {
    if (macroRows_)
        macroRows_->RemoveAll();
    macroRowIndexes.clear();
    if (!macroList)
        return;
    for (std::size_t k = 0; k < macroList->size(); ++k) {
        const MacroEntry* entry = (*macroList)[k].get();
        if (!entry || !entry->IsMacroRecord() ||
            FromRecord(entry->Directory()).compare(directory, Qt::CaseInsensitive) != 0)
            continue;
        macroRowIndexes.push_back(static_cast<int>(k));
        dui::CListLabelElementUI* row = NameRow(FromRecord(entry->Name()));
        const bool locked = entry->Visit([](const auto& record) { return record.locked != 0; });
        if (locked)
            row->SetBkImage(QStringLiteral("res='skins/lock.png' dest='160,0,190,30'"));
        // Without a list nothing takes the row over, so it is freed here.
        if (macroRows_)
            macroRows_->Add(row);
        else
            delete row;
    }
}

// Tests only that the edited key's index lies inside the library; the -1 of a fresh key fails. The
// setting handlers below use it to decide between applying at once and leaving the change in the
// edited key.
bool KeysPageUI::IsMacroBound() {
    const int index = Edited([](const auto& key) { return key.macroIndex; });
    return macroList && index >= 0 && index < static_cast<int>(macroList->size());
}

// Works from a library index back to the two controls: the record's directory name finds the combo
// row, then the index itself finds the macro row. An index outside the library or an unlisted
// directory leaves both as they are.
void KeysPageUI::SelectBoundMacro(int index) {
    if (!macroList || index < 0 || index >= static_cast<int>(macroList->size()) ||
        !(*macroList)[static_cast<std::size_t>(index)])
        return;
    const QString directory =
        FromRecord((*macroList)[static_cast<std::size_t>(index)]->Directory());
    const auto d =
        std::find_if(directoryNames.begin(), directoryNames.end(), [&](const QString& n) {
            return n.compare(directory, Qt::CaseInsensitive) == 0;
        });
    if (d == directoryNames.end())
        return;
    // With notice, so that the macro list shows the directory.
    if (directoryCombo_)
        directoryCombo_->SelectItem(static_cast<int>(d - directoryNames.begin()), false, true);
    // Searched after the combo's selection, because that notice reaches OnItemSelect, which
    // rebuilds macroRowIndexes for the directory. An earlier search would use the rows of the
    // former directory.
    const auto j = std::find(macroRowIndexes.begin(), macroRowIndexes.end(), index);
    // Selected without notice, since a notice would run ChooseMacro and store the macro again.
    if (j != macroRowIndexes.end() && macroRows_)
        macroRows_->SelectItem(static_cast<int>(j - macroRowIndexes.begin()), false, false);
}

// Colour button kinds other than these two keep the visibility they have.
void KeysPageUI::ShowLeftMacroExtras() {
    if (leftMacroRow_)
        leftMacroRow_->SetVisible(leftMacroChecked);
    if (!colourButton_)
        return;
    if (Model().keyPage.macroColourButton == MacroColourButton::WithLeftMacro)
        colourButton_->SetVisible(leftMacroChecked);
    else if (Model().keyPage.macroColourButton == MacroColourButton::AlwaysHidden)
        colourButton_->SetVisible(false);
}

void KeysPageUI::ShowMacroColour() {
    if (colourButton_)
        colourButton_->SetBkColor(Edited([](const auto& key) { return ArgbOf(key.macroColor); }));
}

// Fills the tab from the edited key. The left-macro state is read out of the function code here,
// and ApplyKeyAssignment turns it back into a code when the key is stored.
void KeysPageUI::ShowBoundMacro() {
    const auto [code, vibration, mode, loops, index] = Edited([](const auto& key) {
        return std::tuple<std::uint8_t, std::uint8_t, std::int32_t, std::int32_t, std::int32_t>(
            key.functionCode, key.leftMacroVibration, key.repeatMode, key.loopCount,
            key.macroIndex);
    });
    leftMacroChecked = code == FN_LEFT_MACRO;
    if (leftMacroBox_)
        leftMacroBox_->SetCheck(leftMacroChecked);
    ShowLeftMacroExtras();
    ShowMacroColour();
    if (leftMacroVibrationBox_)
        leftMacroVibrationBox_->SetCheck(vibration == 1);
    // A stored mode beyond the model's rows leaves the present selection alone.
    if (mode >= 0 && mode < static_cast<int>(repeatRows_.size()) &&
        repeatRows_[static_cast<std::size_t>(mode)])
        repeatRows_[static_cast<std::size_t>(mode)]->Selected(true, false);
    // A stored count of 0 shows as 1; the key itself is not changed by this.
    if (loopEdit_)
        loopEdit_->SetText(QString::number(std::max(loops, 1)));
    SelectBoundMacro(index);
}

// Puts the controls in their neutral state for a key that is not a macro. The edited key is not
// written, so looking at this tab changes no assignment.
void KeysPageUI::ClearMacroPanel() {
    if (loopEdit_)
        loopEdit_->SetText(QStringLiteral("1"));
    leftMacroChecked = false;
    if (leftMacroBox_)
        leftMacroBox_->SetCheck(false);
    if (leftMacroVibrationBox_)
        leftMacroVibrationBox_->SetCheck(false);
    ShowLeftMacroExtras();
    // Row -1 selects nothing, and no notice is sent that would fill the macro list.
    if (directoryCombo_)
        directoryCombo_->SelectItem(-1, false, false);
    if (macroRows_)
        macroRows_->RemoveAll();
    macroRowIndexes.clear();
    if (!repeatRows_.empty() && repeatRows_.front())
        repeatRows_.front()->Selected(true, false);
    if (Model().keyPage.macroColourButton == MacroColourButton::AsSkinMakesIt) {
        if (colourButton_)
            colourButton_->SetBkColor(0xFFFFFFFFu);
    } else {
        ShowMacroColour();
    }
}

// Choosing a directory only refills the list; choosing a macro binds it. A row of -1, as for no
// selection, is ignored by both paths.
void KeysPageUI::OnItemSelect(dui::TNotifyUI& msg) {
    const auto row = static_cast<int>(msg.wParam);
    if (directoryCombo_ && msg.pSender == directoryCombo_) {
        if (row < 0 || row >= directoryNames.size())
            return;
        const QString name = directoryNames[row];
        RefreshMacroList(name);
        directoryCombo_->SetToolTip(name);
    } else if (macroRows_ && msg.pSender == macroRows_) {
        ChooseMacro(row);
    }
}

void KeysPageUI::ChooseMacro(int row) {
    if (row < 0 || row >= static_cast<int>(macroRowIndexes.size()))
        return;
    const int index = macroRowIndexes[static_cast<std::size_t>(row)];
    Edited([index](auto& key) { key.macroIndex = index; });
    if (!macroList || index < 0 || index >= static_cast<int>(macroList->size()))
        return;
    const MacroEntry* entry = (*macroList)[static_cast<std::size_t>(index)].get();
    // The rows may be older than the library: bind only the macro the row shows.
    const QString shown = directoryCombo_ ? directoryCombo_->GetText() : QString();
    if (!entry || !entry->IsMacroRecord() ||
        FromRecord(entry->Directory()).compare(shown, Qt::CaseInsensitive) != 0)
        return;
    // The key takes its own copy of the names and actions. No function code is set here: the macro
    // group makes ApplyKeyAssignment pick the plain or left macro code from the check box.
    Edited([entry](auto& key) {
        key.functionGroup = FN_GROUP_MACRO;
        CopyName(key.macroName, entry->Name());
        CopyName(key.macroDirectory, entry->Directory());
        key.actionCount = static_cast<std::uint16_t>(entry->ActionCount() & 0xFFFF);
        const auto actions = entry->ActionBytes();
        // The smaller of the two sizes limits the copy, so it overruns neither the key's array nor
        // the macro's bytes.
        std::memcpy(key.actions, actions.data(), std::min(sizeof key.actions, actions.size()));
    });
    ApplyKeyAssignment();
}

// OnNotify calls this only when loopEdit_ is the sender, so the pointer is set. Without a bound
// macro the count waits in the edited key.
void KeysPageUI::CommitLoopCount() {
    const int loops = CommitCount(*loopEdit_, kLoopCountMax);
    Edited([loops](auto& key) { key.loopCount = loops; });
    if (IsMacroBound())
        ApplyKeyAssignment();
}

void KeysPageUI::FilterLoopCount() {
    FilterCount(*loopEdit_, kLoopCountMax);
}

// The state is kept in leftMacroChecked and enters the key only when ApplyKeyAssignment chooses
// the code.
void KeysPageUI::OnLeftMacroCheck() {
    leftMacroChecked = leftMacroBox_->GetCheck();
    ShowLeftMacroExtras();
    if (IsMacroBound())
        ApplyKeyAssignment();
}

void KeysPageUI::OnLeftMacroVibrationCheck() {
    const std::uint8_t on = leftMacroVibrationBox_->GetCheck() ? 1 : 0;
    Edited([on](auto& key) { key.leftMacroVibration = on; });
    if (IsMacroBound())
        ApplyKeyAssignment();
}

// The picker starts from the key's present colour. If it returns none, the key and the button stay
// unchanged.
void KeysPageUI::PickMacroColour() {
    const std::optional<std::uint32_t> picked =
        PickColourUnder(mainWindow, colourButton_->GetPos(), kPickerLeftShift,
                        Edited([](const auto& key) { return ArgbOf(key.macroColor); }));
    if (!picked)
        return;
    const std::uint32_t argb = *picked;
    Edited([argb](auto& key) {
        // The casts keep the low 8 bits after each shift, so 0xFF123456 gives 0x12, 0x34 and 0x56,
        // and the alpha is dropped.
        key.macroColor = {static_cast<std::uint8_t>(argb >> 16),
                          static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb), 0};
    });
    colourButton_->SetBkColor(argb);
    if (IsMacroBound())
        ApplyKeyAssignment();
}

} // namespace velqor
