/*
 * Edits the assignment of one button slot at a time. SelectKey copies the slot's record from the
 * profile into editedKey_; the tabs, boxes and fields change that copy, and ApplyKeyAssignment
 * writes it back and posts a request. OnNotify sorts the controls' notices to the handlers.
 * currentSlot says which slot the copy belongs to and is -1 while the panel is closed, which
 * blocks applying. Keyboard keys arrive through CaptureKey, with capture switched on while the key
 * field has the focus. Restoring the defaults writes the profile directly.
 */
#include "buttons/KeysPage.h"

#include "buttons/KeyLabel.h"
#include "buttons/KeyOptionRows.h"
#include "buttons/NumberEdits.h"
#include "buttons/ProgramKeyboardLayout.h"
#include "link/DeviceRequest.h"
#include "platform/dui/Button.h"
#include "platform/dui/Container.h"
#include "platform/dui/Edit.h"
#include "platform/dui/List.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/Slider.h"
#include "ui/keys/KeyNames.h"
#include "ui/popups/MsgWnd.h"

#include <algorithm>
#include <cstring>

namespace velqor {

namespace {

constexpr int kFireStepMs = 10;
constexpr int kEasyAimStep = 50;
constexpr int kFireIntervalMax = 10;
constexpr std::uint8_t kDefaultEasyAimLevel = 8;

QString Text(const QString& key) {
    return dui::CResourceManager::GetInstance().GetText(key);
}

QString UsageName(std::int32_t usage) {
    return GetHidUsageName(usage, ProgramKeyboardLayout(), Text);
}

void Show(dui::CControlUI* control, bool shown) {
    if (control)
        control->SetVisible(shown);
}

// The slider holds the stored count and its text the real amount: an easy-aim value of 8 with a
// step of 50 reads 400.
void SetSliderValue(dui::CSliderUI* slider, int value, int step) {
    if (!slider)
        return;
    slider->SetValue(value);
    slider->SetText(QString::number(value * step));
}

bool IsMacroCode(std::uint8_t code) {
    return code == FN_MACRO || code == FN_LEFT_MACRO;
}

// A whole record written afresh: zeroes with the fields every writer of whole records sets.
template <class Key>
void WriteFreshKey(Key& key, std::size_t slot, std::uint8_t code, FunctionGroup group,
                   std::uint8_t fireInterval, bool whiteMacroColor) {
    // Starting from an empty record drops the names, actions, modifiers and usage of the previous
    // assignment; the lines below set the fields for which zero will not do.
    key = Key{};
    key.slot = static_cast<std::uint8_t>(slot);
    key.functionCode = code;
    key.functionGroup = group;
    // -1 stands for no macro. Zero would be a valid library index, and IsMacroBound would take the
    // key for a bound one.
    key.macroIndex = -1;
    key.reserved1228 = -1;
    key.fireInterval = fireInterval;
    key.reserved9 = 2;
    key.loopCount = 1;
    key.easyAimLevel = kDefaultEasyAimLevel;
    key.macroColor = whiteMacroColor ? kWhite : kBlack;
}

// What choosing a row of the mouse, shortcut or multimedia tab writes.
template <class Key>
void WriteOptionReset(Key& key, const ModelDescriptor& model, FunctionGroup group,
                      std::uint8_t code) {
    WriteFreshKey(key, 0, code, group, model.keyPage.optionFireInterval,
                  model.keyPage.optionMacroColorWhite);
}

// The restore's record of slot 0 .. 17.
template <class Key>
void WriteRestoredKey(Key& key, std::size_t slot, const ModelDescriptor& model) {
    WriteFreshKey(key, slot, model.defaults.keyFunctions[slot], FN_GROUP_MOUSE,
                  model.keyPage.restoreFireInterval, model.keyPage.restoreMacroColorWhite);
}

// The variant starts as KeyAssignment and switches to the other record type when the model's
// record size says so. The type matters because ApplyKeyAssignment reads it by the profile's key
// type, and std::get throws on a mismatch.
std::variant<KeyAssignment, KeyAssignmentXy> FreshEditedKey(const ModelDescriptor& model) {
    std::variant<KeyAssignment, KeyAssignmentXy> key;
    if (model.keyRecordSize == sizeof(KeyAssignmentXy))
        key.emplace<KeyAssignmentXy>();
    std::visit([&model](auto& k) { WriteOptionReset(k, model, FN_GROUP_NONE, FN_OFF); }, key);
    return key;
}

} // namespace

KeysPageUI::KeysPageUI(SubPageKind kind, const ModelDescriptor& model)
    : SubPageUI(kind, model)
    , editedKey_(FreshEditedKey(model)) {}

// Looks up the controls by their skin names, which count from 1 while the arrays count from 0:
// option_key_1 goes to slots_[0]. Which optional controls are looked up depends on the model, and
// the code that uses these pointers allows for null.
void KeysPageUI::FindControls() {
    const auto numbered = [this](const char* format, int k) {
        return QString::asprintf(format, k);
    };
    for (int i = 0; i < kKeySlots; ++i) {
        SlotControls& slot = slots_[static_cast<std::size_t>(i)];
        slot.option = FindNamed<dui::COptionUI>(numbered("option_key_%d", i + 1));
        slot.normal = FindNamed(numbered("mouse_normal_%d", i + 1));
        slot.highlighted = FindNamed(numbered("mouse_enter_%d", i + 1));
    }
    for (int k = 0; k < kFunctionTabs; ++k)
        functionTabs_[static_cast<std::size_t>(k)] =
            FindNamed<dui::COptionUI>(numbered("option_key_function_%d", k + 1));
    // The list is cleared first, so that a second call does not double the rows. A null result
    // still takes its place, which keeps a row's position equal to its option number less one.
    const auto findRows = [&](RowTab tab, FunctionGroup group, const char* format, int count) {
        RowList& list = rowLists_[tab];
        list.group = group;
        list.rows.clear();
        for (int r = 1; r <= count; ++r)
            list.rows.push_back(FindNamed<dui::COptionUI>(numbered(format, r)));
    };
    findRows(MouseRows, FN_GROUP_MOUSE, "option_mouse_command_%d", kMouseRows);
    findRows(ShortcutRows, FN_GROUP_SHORTCUT, "option_shortcut_%d", kShortcutRows);
    findRows(MultimediaRows, FN_GROUP_MEDIA, "option_multimedia_%d", kMultimediaRows);
    for (int j = 0; j < 4; ++j)
        modifierBoxes_[static_cast<std::size_t>(j)] =
            FindNamed<dui::CCheckBoxUI>(numbered("check_keyboard_%d", j + 1));
    if (Model().keyPage.hasKeyVibration) {
        for (int r = 0; r < 3; ++r)
            vibrationRows_[static_cast<std::size_t>(r)] =
                FindNamed<dui::COptionUI>(numbered("option_key_buzz_%d", r + 1));
    }
    slotArea_ = FindNamed(QStringLiteral("hor_keys"));
    slotColumn_ = FindNamed(QStringLiteral("ver_keys"));
    commandPanel_ = FindNamed(QStringLiteral("hor_key_command"));
    tabs_ = FindNamed<dui::CTabLayoutUI>(QStringLiteral("tab_key_command"));
    applyButton_ = FindNamed(QStringLiteral("btn_apply_command"));
    cancelButton_ = FindNamed(QStringLiteral("btn_cancel_command"));
    restoreButton_ = FindNamed(QStringLiteral("btn_restore_button"));
    keyboardEdit_ = FindNamed<dui::CEditUI>(QStringLiteral("edit_keyboard"));
    directoryCombo_ = FindNamed<dui::CComboUI>(QStringLiteral("combo_select_macro"));
    macroRows_ = FindNamed<dui::CListUI>(QStringLiteral("list_select_macro"));
    repeatRows_.clear();
    for (int r = 1; r <= Model().keyPage.repeatModeCount; ++r)
        repeatRows_.push_back(FindNamed<dui::COptionUI>(numbered("option_repeat_mode_%d", r)));
    loopEdit_ = FindNamed<dui::CEditUI>(QStringLiteral("edit_loop_time"));
    leftMacroBox_ = FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_left_macro"));
    if (Model().keyPage.hasLeftMacroVibration) {
        leftMacroRow_ = FindNamed(QStringLiteral("hor_left_macro"));
        leftMacroVibrationBox_ =
            FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_left_macro_buzz"));
    }
    if (Model().keyPage.macroColourButton != MacroColourButton::None)
        colourButton_ = FindNamed(QStringLiteral("btn_macro_color"));
    // A model has either a fire edit or a fire slider, or neither. The two layouts also name the
    // easy-aim row differently, and both names end in the same members.
    switch (Model().keyPage.parameterControls) {
    case KeyParameterControls::FireEdit:
        fireRow_ = FindNamed(QStringLiteral("hor_fire_key"));
        fireEdit_ = FindNamed<dui::CEditUI>(QStringLiteral("edit_fire_delay"));
        easyAimRow_ = FindNamed(QStringLiteral("hor_easy_aim"));
        easyAimSlider_ = FindNamed<dui::CSliderUI>(QStringLiteral("slider_easy_aim"));
        break;
    case KeyParameterControls::BothSliders:
        fireRow_ = FindNamed(QStringLiteral("ver_fire_button"));
        fireSlider_ = FindNamed<dui::CSliderUI>(QStringLiteral("slider_fire_button"));
        easyAimRow_ = FindNamed(QStringLiteral("ver_easy_aim"));
        easyAimSlider_ = FindNamed<dui::CSliderUI>(QStringLiteral("slider_easy_dpi"));
        break;
    case KeyParameterControls::None:
        break;
    }
}

void KeysPageUI::RefreshFromProfile() {
    for (int slot = 0; slot < kKeySlots; ++slot)
        RefreshKeyLabel(slot);
}

// Names of keys can change while the panel is open, so the key field is rewritten along with the
// slot labels. It is left alone when the edited key is not a keyboard key.
void KeysPageUI::RefreshKeyNames() {
    RefreshFromProfile();
    if (currentSlot < 0 || !keyboardEdit_)
        return;
    const auto [group, usage] = Edited(
        [](const auto& key) { return std::pair<int, std::uint8_t>(key.functionGroup, key.usage); });
    if (group == FN_GROUP_KEYBOARD)
        keyboardEdit_->SetText(UsageName(usage));
}

void KeysPageUI::RefreshKeyLabel(int slot) {
    if (slot < 0 || slot >= kKeySlots)
        return;
    dui::COptionUI* option = slots_[static_cast<std::size_t>(slot)].option;
    KeyLabelFields fields{};
    // The fields are copied out during the visit, so the label is built afterwards without holding
    // on to the profile. If no profile can be read, the old label stays.
    const bool read = WithProfile([&](ProfileRecord& record) {
        record.Visit([&](auto& p) { fields = LabelFieldsOf(p.keys[slot]); });
    });
    if (!read || !option)
        return;
    const KeyLabel label = KeyLabelOf(fields, Model(), Text, UsageName);
    option->SetResourceText(label.isTextKey);
    option->SetText(label.text);
    option->SetToolTip(label.text);
}

// Writes defaults for all slots at once, past the edited copy.
void KeysPageUI::RestoreDefaults() {
    const bool restored = WithProfile([this](ProfileRecord& record) {
        record.Visit([this](auto& p) {
            // Every key is zeroed first, since only the first kButtonCount slots get a default;
            // slots beyond them stay empty.
            for (auto& key : p.keys)
                key = std::remove_reference_t<decltype(key)>{};
            for (std::size_t slot = 0; slot < kButtonCount; ++slot)
                WriteRestoredKey(p.keys[slot], slot, Model());
        });
    });
    if (!restored)
        return;
    RefreshFromProfile();
    // Closing sets currentSlot to -1, so the edited copy, which is now out of date, cannot be
    // applied over the restored record.
    CloseCommandPanel();
    PostRequest(REQ_KEY_MAP);
}

// Gives this model's own byte among the shared flags, three bytes per display index: index 2 uses
// byte 6. Null when there are no shared flags.
std::uint8_t* KeysPageUI::KeyCaptureByte() {
    return captureFlags ? &captureFlags->bytes[3 * Model().displayIndex] : nullptr;
}

// Clears the bytes of all models, unlike the single byte that KeyCaptureByte gives.
void KeysPageUI::ClearCaptureFlags() {
    if (captureFlags)
        std::memset(captureFlags->bytes, 0, sizeof captureFlags->bytes);
}

std::uint8_t KeysPageUI::EditedCode() {
    return Edited([](const auto& key) { return key.functionCode; });
}

// The slot must be in range, as it is not checked here. The two pictures swap, so one is shown
// while the other is hidden.
void KeysPageUI::ShowSlotPicture(int slot, bool highlighted) {
    const SlotControls& controls = slots_[static_cast<std::size_t>(slot)];
    Show(controls.normal, !highlighted);
    Show(controls.highlighted, highlighted);
}

void KeysPageUI::HideParameterRows() {
    Show(fireRow_, false);
    Show(easyAimRow_, false);
}

void KeysPageUI::ShowParameterRows() {
    const std::uint8_t code = EditedCode();
    Show(fireRow_, code == FN_FIRE_BUTTON);
    Show(easyAimRow_, code == FN_EASY_AIM);
}

// The edit shows the stored count itself, while the sliders' text shows it multiplied by its step:
// an interval of 3 is 3 in the edit and 30 beside the slider.
void KeysPageUI::ShowParameterValues() {
    const auto [fire, easyAim] = Edited(
        [](const auto& key) { return std::pair<int, int>(key.fireInterval, key.easyAimLevel); });
    if (fireEdit_)
        fireEdit_->SetText(QString::number(fire));
    SetSliderValue(fireSlider_, fire, kFireStepMs);
    SetSliderValue(easyAimSlider_, easyAim, kEasyAimStep);
}

// Opens the panel on a slot: loads the stored record into the edited copy, then shows the tab that
// fits its group with the values filled in. ApplyKeyAssignment also calls it to throw away a
// refused change.
void KeysPageUI::SelectKey(int slot) {
    if (slot < 0 || slot >= kKeySlots)
        return;
    currentSlot = slot;
    ClearCaptureFlags();
    for (int i = 0; i < kKeySlots; ++i) {
        dui::COptionUI* option = slots_[static_cast<std::size_t>(i)].option;
        // Deselected without notice; a notice would come back through OnSelectChanged and could
        // start another selection.
        if (option && i != slot)
            option->Selected(false, false);
        ShowSlotPicture(i, i == slot);
    }
    Show(commandPanel_, true);
    // The whole record is copied, so later edits touch the profile only through
    // ApplyKeyAssignment. If no profile is available, the earlier copy stays in place.
    WithProfile([this, slot](ProfileRecord& record) {
        record.Visit(
            [this, slot](auto& p) { editedKey_ = p.keys[static_cast<std::size_t>(slot)]; });
    });
    const auto parameters = Model().keyPage.parameterControls;
    if (parameters == KeyParameterControls::FireEdit) {
        HideParameterRows();
        ShowParameterValues();
    }
    if (Model().keyPage.hasKeyVibration) {
        const int vibration = Edited([](const auto& key) { return int{key.keyVibration}; });
        if (vibration >= 0 && vibration < 3 && vibrationRows_[static_cast<std::size_t>(vibration)])
            vibrationRows_[static_cast<std::size_t>(vibration)]->Selected(true, false);
    }
    const auto [group, code, modifiers] = Edited([](const auto& key) {
        return std::tuple<int, std::uint8_t, std::uint8_t>(key.functionGroup, key.functionCode,
                                                           key.modifiers);
    });
    // The tab's option is selected silently, so ShowFunctionTab does not run and the page has to
    // be switched here. The cases below then fill it from the copy.
    const auto openTab = [this](int tab) {
        if (dui::COptionUI* option = functionTabs_[static_cast<std::size_t>(tab)])
            option->Selected(true, false);
        if (tabs_)
            tabs_->SelectItem(tab);
    };
    switch (group) {
    case FN_GROUP_MOUSE:
        openTab(0);
        // Slider models fill their parameter values only for mouse keys; the fire-edit models had
        // theirs filled above, before the tab was known.
        if (parameters == KeyParameterControls::BothSliders) {
            HideParameterRows();
            ShowParameterValues();
        }
        ScrollMouseOptionIntoView(GetMouseOptionIndex(code));
        if (parameters != KeyParameterControls::None)
            ShowParameterRows();
        break;
    case FN_GROUP_KEYBOARD:
        openTab(1);
        for (std::size_t j = 0; j < modifierBoxes_.size(); ++j) {
            // Bit j belongs to box j, so modifiers of 5 tick boxes 0 and 2. The states are kept as
            // well, because OnCheckClick builds the next modifier byte from them.
            modifierStates[j] = (modifiers >> j) & 1;
            if (modifierBoxes_[j])
                modifierBoxes_[j]->SetCheck(modifierStates[j] != 0);
        }
        if (keyboardEdit_)
            keyboardEdit_->SetText(UsageName(Edited([](const auto& key) { return key.usage; })));
        break;
    case FN_GROUP_SHORTCUT:
        openTab(2);
        ScrollShortcutOptionIntoView(GetShortcutOptionIndex(code));
        break;
    case FN_GROUP_MEDIA:
        openTab(3);
        ScrollMultimediaOptionIntoView(GetMultimediaOptionIndex(code));
        break;
    case FN_GROUP_MACRO:
        openTab(4);
        ShowBoundMacro();
        break;
    // A key of another group, such as an empty one, leaves the open tab as it was.
    default:
        break;
    }
}

// Ends editing without storing: the slots return to their normal look, key capture stops and the
// copy loses its slot. Callers that want the change kept must apply it first.
void KeysPageUI::CloseCommandPanel() {
    for (int i = 0; i < kKeySlots; ++i) {
        if (dui::COptionUI* option = slots_[static_cast<std::size_t>(i)].option) {
            option->SetEnabled(true);
            option->Selected(false, false);
        }
        ShowSlotPicture(i, false);
    }
    if (hookTable && hookTable->removehook)
        hookTable->removehook();
    // Key capture ends with the panel: a byte left set would route other hooked keys here.
    if (std::uint8_t* capture = KeyCaptureByte())
        *capture = 0;
    Show(commandPanel_, false);
    // From here on ApplyKeyAssignment and CaptureKey return at once, until SelectKey names a slot
    // again.
    currentSlot = -1;
}

// Runs when the user picks a tab. It shows the edited key's values only if the key belongs to that
// tab's group, and otherwise leaves the rows alone or blanks the fields. The key itself stays as
// it is until something on the tab is chosen.
void KeysPageUI::ShowFunctionTab(int tab) {
    if (tab < 0 || tab >= kFunctionTabs)
        return;
    // Capture is stopped before the page changes, so keys pressed on another tab are not taken for
    // the key field. The table and each of its functions may be missing and are tested separately.
    if (hookTable && hookTable->removehook)
        hookTable->removehook();
    if (hookTable && hookTable->enablehook)
        hookTable->enablehook(0);
    ClearCaptureFlags();
    if (tabs_)
        tabs_->SelectItem(tab);
    const auto [group, code, modifiers, usage] = Edited([](const auto& key) {
        return std::tuple<int, std::uint8_t, std::uint8_t, std::uint8_t>(
            key.functionGroup, key.functionCode, key.modifiers, key.usage);
    });
    switch (tab) {
    case 0:
        if (Model().keyPage.parameterControls == KeyParameterControls::BothSliders) {
            // Hidden first, so that a key of another group shows no fire or easy-aim row on this
            // tab.
            HideParameterRows();
            if (group == FN_GROUP_MOUSE) {
                ShowParameterValues();
                MarkRow(MouseRows, GetMouseOptionIndex(code), false);
                ShowParameterRows();
            }
        } else if (group == FN_GROUP_MOUSE) {
            MarkRow(MouseRows, GetMouseOptionIndex(code), false);
        }
        break;
    case 1: {
        const bool keyboard = group == FN_GROUP_KEYBOARD;
        if (keyboardEdit_)
            keyboardEdit_->SetText(keyboard ? UsageName(usage) : QString());
        for (std::size_t j = 0; j < modifierBoxes_.size(); ++j) {
            // For a key of another group the states are zeroed along with the boxes. Otherwise old
            // ticks would come back in the byte that OnCheckClick builds from these states.
            modifierStates[j] = keyboard ? (modifiers >> j) & 1 : 0;
            if (modifierBoxes_[j])
                modifierBoxes_[j]->SetCheck(modifierStates[j] != 0);
        }
        break;
    }
    case 2:
        if (group == FN_GROUP_SHORTCUT)
            MarkRow(ShortcutRows, GetShortcutOptionIndex(code), false);
        break;
    case 3:
        if (group == FN_GROUP_MEDIA)
            MarkRow(MultimediaRows, GetMultimediaOptionIndex(code), false);
        break;
    // After the range check this is the macro tab, number 4.
    default:
        if (group == FN_GROUP_MACRO)
            ShowBoundMacro();
        else
            ClearMacroPanel();
        break;
    }
}

// Marks a row without notice, so ChooseRow does not run and showing a key never stores it. A row
// out of range or without a control is ignored.
void KeysPageUI::MarkRow(RowTab tab, int row, bool scroll) {
    const std::vector<dui::COptionUI*>& rows = rowLists_[tab].rows;
    if (row < 0 || row >= static_cast<int>(rows.size()) || !rows[static_cast<std::size_t>(row)])
        return;
    dui::COptionUI* option = rows[static_cast<std::size_t>(row)];
    if (!scroll) {
        option->Selected(true, false);
        return;
    }
    // Positions are read after a layout, so that they are current.
    if (m_pManager)
        m_pManager->UpdateLayout();
    option->Selected(true, false);
    auto* list = dynamic_cast<dui::CContainerUI*>(option->GetParent());
    if (!list)
        return;
    // Back to the top first, and laid out again, so that the distance measured below does not
    // include an earlier scroll position.
    list->SetScrollPos(0);
    if (m_pManager)
        m_pManager->UpdateLayout();
    // The row's overhang below the list is the distance to scroll. A row bottom at 340 in a list
    // ending at 300 scrolls by 40; a row that already fits gives a negative number and stays at 0.
    // The list's range is the upper limit.
    const int below = option->GetPos().bottom() - list->GetPos().bottom();
    list->SetScrollPos(std::min(std::max(below, 0), list->GetScrollRange()));
}

void KeysPageUI::ScrollMouseOptionIntoView(int row) {
    MarkRow(MouseRows, row, true);
}

void KeysPageUI::ScrollShortcutOptionIntoView(int row) {
    MarkRow(ShortcutRows, row, true);
}

void KeysPageUI::ScrollMultimediaOptionIntoView(int row) {
    MarkRow(MultimediaRows, row, true);
}

// Clears the marks on the mouse, shortcut and multimedia tabs together, for keys that come from
// the keyboard or macro tab and have no row there.
void KeysPageUI::DeselectAllRows() {
    for (const RowList& list : rowLists_) {
        for (dui::COptionUI* row : list.rows) {
            if (row)
                row->Selected(false, false);
        }
    }
}

// Tells whether at least one slot would still be a left click after the edit is stored. The edited
// slot counts with its new code, and its stored code is skipped because it is about to be
// replaced: if slot 0 holds the only left click and becomes a macro, the result is false.
bool KeysPageUI::KeepsLeftClick() {
    bool kept = EditedCode() == FN_LEFT_CLICK;
    WithProfile([&](ProfileRecord& record) {
        record.Visit([&](auto& p) {
            for (int slot = 0; slot < kKeySlots; ++slot) {
                if (slot != currentSlot &&
                    p.keys[static_cast<std::size_t>(slot)].functionCode == FN_LEFT_CLICK)
                    kept = true;
            }
        });
    });
    return kept;
}

// Stores the edited copy in its slot. The order matters: the macro code is settled first, then the
// left-click and macro checks can still refuse, and only after them is the profile written, the
// label redrawn and the request posted.
void KeysPageUI::ApplyKeyAssignment() {
    if (currentSlot < 0 || currentSlot >= kKeySlots)
        return;
    const bool fireEdit = Model().keyPage.parameterControls == KeyParameterControls::FireEdit;
    if (fireEdit)
        HideParameterRows();
    // The group alone does not say which macro code to use, so the check box decides. This comes
    // before the code is read, because the checks and the request below depend on it.
    Edited([this](auto& key) {
        if (key.functionGroup == FN_GROUP_MACRO)
            key.functionCode = leftMacroChecked ? FN_LEFT_MACRO : FN_MACRO;
    });
    const std::uint8_t code = EditedCode();
    if (code == FN_KEYBOARD_KEY || IsMacroCode(code))
        DeselectAllRows();
    if (fireEdit)
        ShowParameterRows();
    // Nothing has been written yet, so after the warning SelectKey reloads the stored record and
    // the refused change is gone from both the copy and the controls.
    if (!KeepsLeftClick()) {
        CMsgWnd box(QStringLiteral("warning_title_text"), QStringLiteral("one_click_text"));
        box.Create(mainWindow, QString(), dui::WS_POPUP | dui::WS_VISIBLE, dui::WS_EX_TOOLWINDOW, 0,
                   0, 800, 800);
        box.CenterWindow();
        box.ShowModal();
        SelectKey(currentSlot);
        return;
    }
    // A macro key whose index is outside the library is not stored, for instance while the list is
    // empty or no macro has been chosen.
    if (IsMacroCode(code)) {
        const int index = Edited([](const auto& key) { return key.macroIndex; });
        if (!macroList || index < 0 || index >= static_cast<int>(macroList->size()))
            return;
    }
    const int slot = currentSlot;
    WithProfile([this, slot](ProfileRecord& record) {
        record.Visit([this, slot](auto& p) {
            using Key = std::remove_reference_t<decltype(p.keys[0])>;
            // The copy must hold the same record type as this profile's keys, or std::get throws.
            // SelectKey ensures this by assigning straight from the profile.
            p.keys[static_cast<std::size_t>(slot)] = std::get<Key>(editedKey_);
        });
    });
    RefreshKeyLabel(slot);
    // Posted after the profile holds the new record. Macro keys use a different request from plain
    // keys, whose map alone is asked for.
    PostRequest(IsMacroCode(code) ? REQ_APPLY : REQ_KEY_MAP);
}

// Replaces the whole edited key, so an earlier macro, modifiers or usage do not survive the
// choice. A row without a code becomes FN_OFF.
void KeysPageUI::ChooseRow(FunctionGroup group, int row) {
    const std::uint8_t code = OptionRowCode(group, row);
    Edited([&](auto& key) { WriteOptionReset(key, Model(), group, code); });
    if (group == FN_GROUP_MOUSE &&
        Model().keyPage.parameterControls != KeyParameterControls::None) {
        HideParameterRows();
        // The reset has put default values in the key, so the controls are refilled; easy aim then
        // reads 400, from level 8 times 50.
        ShowParameterValues();
        ShowParameterRows();
    }
    ApplyKeyAssignment();
}

// Picks a handler by notice type and sender. The branches are tried in order and the first match
// ends the search.
void KeysPageUI::OnNotify(dui::TNotifyUI& msg) {
    if (!msg.pSender)
        return;
    dui::CControlUI* sender = msg.pSender;
    const bool fireEdit = fireEdit_ && sender == fireEdit_;
    const bool keyEdit = keyboardEdit_ && sender == keyboardEdit_;
    const bool loopEdit = loopEdit_ && sender == loopEdit_;
    // Models with a fire edit limit the number fields while typing and also commit on Return; the
    // others commit only when the field loses the focus.
    const bool filtered = Model().keyPage.parameterControls == KeyParameterControls::FireEdit;
    if (keyEdit && dui::IsNotify(msg, dui::DUI_MSGTYPE_SETFOCUS)) {
        StartKeyCapture();
    } else if (keyEdit && dui::IsNotify(msg, dui::DUI_MSGTYPE_KILLFOCUS)) {
        // Comes before the general focus branch, which also matches this notice but only commits
        // the number fields, so capture would go on running.
        StopKeyCapture();
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_SELECTCHANGED)) {
        OnSelectChanged(msg);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CLICK)) {
        OnClick(sender);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CHECKCLICK)) {
        OnCheckClick(sender);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_KILLFOCUS) ||
               (filtered && dui::IsNotify(msg, dui::DUI_MSGTYPE_RETURN))) {
        if (fireEdit)
            CommitFireInterval();
        else if (loopEdit)
            CommitLoopCount();
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_TEXTCHANGED)) {
        if (fireEdit)
            FilterFireInterval();
        else if (loopEdit && filtered)
            FilterLoopCount();
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_ITEMSELECT)) {
        OnItemSelect(msg);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_VALUECHANGED)) {
        // A finished change counts as a release of the slider, a move as a drag still going on.
        OnSlider(sender, true);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_VALUECHANGED_MOVE)) {
        OnSlider(sender, false);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_MOUSEENTER)) {
        OnHover(sender, true);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_MOUSELEAVE)) {
        OnHover(sender, false);
    }
}

void KeysPageUI::OnClick(dui::CControlUI* sender) {
    // A click on the slot area beside the panel works like the apply button. The sender is known
    // to be non-null, so a control that was not found cannot match.
    if (sender == applyButton_ || sender == slotArea_ || sender == slotColumn_) {
        // Must come before closing, which resets currentSlot and would turn the apply into
        // nothing.
        ApplyKeyAssignment();
        CloseCommandPanel();
    } else if (sender == cancelButton_) {
        CloseCommandPanel();
    } else if (sender == restoreButton_) {
        RestoreDefaults();
    } else if (colourButton_ && sender == colourButton_) {
        PickMacroColour();
    }
}

void KeysPageUI::OnSelectChanged(dui::TNotifyUI& msg) {
    dui::CControlUI* sender = msg.pSender;
    // Gives the sender's position in a group of controls, or -1. That position is directly the
    // tab, row, mode or vibration number.
    const auto indexIn = [sender](const auto& controls) {
        const auto found = std::find(controls.begin(), controls.end(), sender);
        return found == controls.end() ? -1 : static_cast<int>(found - controls.begin());
    };
    if (const int tab = indexIn(functionTabs_); tab >= 0) {
        ShowFunctionTab(tab);
        return;
    }
    for (int i = 0; i < kKeySlots; ++i) {
        if (sender == slots_[static_cast<std::size_t>(i)].option) {
            SelectKey(i);
            return;
        }
    }
    for (const RowList& list : rowLists_) {
        if (const int row = indexIn(list.rows); row >= 0) {
            ChooseRow(list.group, row);
            return;
        }
    }
    if (const int mode = indexIn(repeatRows_); mode >= 0) {
        // Without a bound macro the mode waits in the edited key and is stored with the macro
        // chosen later, as ChooseMacro leaves it alone.
        Edited([mode](auto& key) { key.repeatMode = mode; });
        if (IsMacroBound())
            ApplyKeyAssignment();
        return;
    }
    if (const int vibration = indexIn(vibrationRows_); vibration >= 0) {
        // Applied at once whatever the key's function, since this setting is not tied to a macro.
        Edited([vibration](auto& key) { key.keyVibration = static_cast<std::uint8_t>(vibration); });
        ApplyKeyAssignment();
    }
}

void KeysPageUI::OnCheckClick(dui::CControlUI* sender) {
    if (leftMacroBox_ && sender == leftMacroBox_) {
        OnLeftMacroCheck();
        return;
    }
    if (leftMacroVibrationBox_ && sender == leftMacroVibrationBox_) {
        OnLeftMacroVibrationCheck();
        return;
    }
    const auto found = std::find(modifierBoxes_.begin(), modifierBoxes_.end(), sender);
    if (found == modifierBoxes_.end())
        return;
    const auto j = static_cast<std::size_t>(found - modifierBoxes_.begin());
    modifierStates[j] = (*found)->GetCheck() ? 1 : 0;
    std::uint8_t modifiers = 0;
    // Packs the states back into bits, the reverse of the unpacking in SelectKey: boxes 0 and 2
    // ticked give 1 + 4 = 5.
    for (std::size_t bit = 0; bit < modifierStates.size(); ++bit)
        modifiers |= static_cast<std::uint8_t>(modifierStates[bit] << bit);
    // The usage is left as it is, so ticking a modifier keeps the key already captured.
    Edited([modifiers](auto& key) {
        key.functionCode = FN_KEYBOARD_KEY;
        key.functionGroup = FN_GROUP_KEYBOARD;
        key.modifiers = modifiers;
    });
    ApplyKeyAssignment();
}

void KeysPageUI::OnHover(dui::CControlUI* sender, bool entered) {
    for (int i = 0; i < kKeySlots; ++i) {
        if (sender != slots_[static_cast<std::size_t>(i)].option)
            continue;
        // When the pointer leaves the slot being edited, its highlighted picture stays; other
        // slots go back to normal.
        if (entered || i != currentSlot)
            ShowSlotPicture(i, entered);
        return;
    }
}

void KeysPageUI::StartKeyCapture() {
    // The byte is set before the hook starts, so that the first hooked key already has this page
    // as its target.
    if (std::uint8_t* capture = KeyCaptureByte())
        *capture = 1;
    if (hookTable && hookTable->installhook)
        hookTable->installhook(mainWindow);
    if (hookTable && hookTable->enablehook)
        hookTable->enablehook(1);
}

void KeysPageUI::StopKeyCapture() {
    if (hookTable && hookTable->removehook)
        hookTable->removehook();
    if (hookTable && hookTable->enablehook)
        hookTable->enablehook(0);
    // Cleared at once, so that another model's captured keys never reach this slot.
    if (std::uint8_t* capture = KeyCaptureByte())
        *capture = 0;
}

// Receives a key pressed while the key field has the focus and makes it the slot's assignment. The
// modifiers come from the check boxes and are not changed here.
void KeysPageUI::CaptureKey(std::int32_t virtualKey) {
    if (currentSlot < 0 || currentSlot >= kKeySlots)
        return;
    std::int32_t usage = 0;
    // A key without a HID usage is stored as usage 0, and the field shows the name for 0.
    if (!VirtualKeyToHidUsage(virtualKey, usage, ProgramKeyboardLayout()))
        usage = 0;
    Edited([usage](auto& key) {
        key.functionCode = FN_KEYBOARD_KEY;
        key.functionGroup = FN_GROUP_KEYBOARD;
        key.usage = static_cast<std::uint8_t>(usage);
    });
    // Masked to the 8 bits that the key stores, so the field shows the same usage as the record.
    if (keyboardEdit_)
        keyboardEdit_->SetText(UsageName(usage & 0xFF));
    ApplyKeyAssignment();
}

// Called only with fireEdit_ as the sender, so the pointer is set. The limit of 10 steps stands
// for 100 ms.
void KeysPageUI::CommitFireInterval() {
    const int interval = CommitCount(*fireEdit_, kFireIntervalMax);
    Edited([interval](auto& key) { key.fireInterval = static_cast<std::uint8_t>(interval); });
    ApplyKeyAssignment();
}

void KeysPageUI::FilterFireInterval() {
    FilterCount(*fireEdit_, kFireIntervalMax);
}

// Follows both sliders. The text changes with each move, while the profile is not written here at
// all.
void KeysPageUI::OnSlider(dui::CControlUI* sender, bool released) {
    if (!sender || (sender != fireSlider_ && sender != easyAimSlider_))
        return;
    // The cast holds because the sender has just been found to be one of the two slider members.
    auto* slider = static_cast<dui::CSliderUI*>(sender);
    const int value = slider->GetValue();
    const bool fire = sender == fireSlider_;
    slider->SetText(QString::number(value * (fire ? kFireStepMs : kEasyAimStep)));
    // The fire-edit models' easy-aim slider stores only when it is let go.
    const bool stores =
        released || Model().keyPage.parameterControls == KeyParameterControls::BothSliders;
    if (stores) {
        Edited([fire, value](auto& key) {
            (fire ? key.fireInterval : key.easyAimLevel) = static_cast<std::uint8_t>(value);
        });
    }
    // Restarted on release only, so a drag does not set off an apply for each position it passes.
    if (released)
        RestartDebounce(Model().timers.keyApply);
}

} // namespace velqor
