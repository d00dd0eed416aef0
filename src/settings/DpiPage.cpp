/*
 * Connects a page of DPI level controls with the current profile record. FindControls looks the
 * controls up by name, RefreshFromProfile copies the record into them, and OnNotify sends the
 * user's actions to handlers that change the record through WithProfile or WithFields. Changes
 * such as a chosen level, a colour or a typed value then post REQ_DPI, while a released slider
 * restarts a debounce instead. The record and the sliders hold DPI in steps of 50, while the edit
 * fields show plain DPI.
 */
#include "settings/DpiPage.h"

#include "model/ProfileDefaults.h"
#include "platform/dui/Button.h"
#include "platform/dui/Edit.h"
#include "platform/dui/Slider.h"
#include "ui/popups/DpiColorWnd.h"
#include "ui/text/TextUtilities.h"

#include <utility>

namespace velqor {

namespace {

constexpr int kDpiLevels = static_cast<int>(kDpiLevelCount);
// A stored value of 16 means 800 DPI.
constexpr int kDpiStep = 50;
// The picker opens under the colour button, this far to its left.
constexpr int kPickerLeftShift = 140;

// Puts red in the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
std::uint32_t ToColorRef(const Colour& c) {
    return static_cast<std::uint32_t>(c.red) | static_cast<std::uint32_t>(c.green) << 8 |
           static_cast<std::uint32_t>(c.blue) << 16;
}

// Here red is in bits 16 to 23, so 0xFF123456 gives red 0x12 and blue 0x56; the alpha byte is
// dropped.
Colour FromArgb(std::uint32_t argb) {
    return {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb), 0};
}

} // namespace

DpiPageUI::DpiPageUI(const ModelDescriptor& model)
    : SubPageUI(SubPageKind::Dpi, model) {}

// Control names count from 1: level 0 with "slider_dpi_%d" gives "slider_dpi_1".
QString DpiPageUI::LevelName(const char* format, int level) const {
    return QString::asprintf(format, level + 1);
}

void DpiPageUI::FindControls() {
    // Emptied first, so that a repeated lookup does not leave the former controls' pointers in the
    // list.
    values_.clear();
    for (int level = 0; level < kDpiLevels; ++level)
        FindLevelControls(level);
    restore_ = FindNamed(QStringLiteral("btn_restore_dpi"));
}

// Fills one option and one slider with its edit field for a level; the value serves both axes.
// Loops over selectors skip null entries, so a level may have fewer options than the array holds.
void DpiPageUI::FindLevelControls(int level) {
    LevelControls& row = levels_[static_cast<std::size_t>(level)];
    row.check = FindNamed<dui::CCheckBoxUI>(LevelName("check_dpi_%d", level));
    row.selectors[0] = FindNamed<dui::COptionUI>(LevelName("option_dpi_%d", level));
    row.colour = FindNamed<dui::CButtonUI>(LevelName("btn_dpi_color_%d", level));
    values_.push_back({FindNamed<dui::CSliderUI>(LevelName("slider_dpi_%d", level)),
                       FindNamed<dui::CEditUI>(LevelName("edit_dpi_value_%d", level)), level,
                       DpiAxis::Both});
}

// Returns null for a single axis, since the record is read here as one value per level; callers
// must test for it. The pointer leads into the record, so use it only inside the callback that
// supplied the record.
std::int32_t* DpiPageUI::ValueEntry(ProfileRecord& record, int level, DpiAxis axis) {
    if (axis != DpiAxis::Both)
        return nullptr;
    return record.Visit([level](auto& p) { return &p.dpiLevels[static_cast<std::size_t>(level)]; });
}

// Gives -1 when no fields could be read; SelectLevel ignores that value.
int DpiPageUI::CurrentLevel() {
    int current = -1;
    WithFields([&current](const DpiFields& f) { current = f.current; });
    return current;
}

void DpiPageUI::SelectLevel(int level, bool notify) {
    if (level < 0 || level >= kDpiLevels)
        return;
    for (dui::COptionUI* selector : levels_[static_cast<std::size_t>(level)].selectors) {
        if (selector)
            selector->Selected(true, notify);
    }
}

void DpiPageUI::ShowLevel(int level) {
    const auto i = static_cast<std::size_t>(level);
    Colour colour{};
    bool enabled = false;
    std::vector<std::pair<dui::CSliderUI*, std::int32_t>> sliders;
    // The record is only read in here; the controls are set afterwards from the copies, so
    // whatever they set off runs outside the record access.
    const bool shown = WithProfile([&](ProfileRecord& record) {
        record.Visit([&](auto& p) {
            colour = p.dpiLevelColors[i];
            enabled = p.dpiLevelEnabled[i] != 0;
        });
        for (const ValueControls& value : values_) {
            const std::int32_t* entry =
                value.level == level ? ValueEntry(record, level, value.axis) : nullptr;
            if (value.slider && entry)
                sliders.emplace_back(value.slider, *entry);
        }
    });
    if (!shown)
        return;
    const LevelControls& row = levels_[i];
    if (row.colour)
        row.colour->SetBkColor(ColorRefToArgb(ToColorRef(colour)));
    if (row.check)
        row.check->SetCheck(enabled);
    // The edit fields are not written here; they get their text in OnSliderShowValue or
    // OnEditCommit.
    for (const auto& [slider, value] : sliders)
        slider->SetValue(value);
}

void DpiPageUI::RefreshFromProfile() {
    if (!profile)
        return;
    const int current = CurrentLevel();
    // With notification, a level that becomes selected while the page is shown is sent.
    SelectLevel(current, refreshSelectsWithNotice_);
    for (int level = 0; level < kDpiLevels; ++level)
        ShowLevel(level);
    RefreshLevelOptions();
}

// Sets which levels can be chosen. The current option is deselected before the enabling and
// selected again after it, both without notification, so that OnLevelSelected does not run and
// post a request.
void DpiPageUI::RefreshLevelOptions() {
    int current = -1;
    std::array<bool, kDpiLevelCount> enabled{};
    const bool read = WithFields([&](const DpiFields& f) {
        current = f.current;
        for (std::size_t i = 0; i < enabled.size(); ++i)
            enabled[i] = f.enabled[i] != 0;
    });
    if (!read)
        return;
    if (current >= 0 && current < kDpiLevels) {
        for (dui::COptionUI* selector : levels_[static_cast<std::size_t>(current)].selectors) {
            if (selector)
                selector->Selected(false, false);
        }
    }
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        for (dui::COptionUI* selector : levels_[i].selectors) {
            if (selector)
                selector->SetEnabled(enabled[i]);
        }
    }
    SelectLevel(current, false);
}

void DpiPageUI::SelectLevelOption(int level) {
    SelectLevel(level, false);
}

void DpiPageUI::RestoreDefaults() {
    // Without a profile nothing is reset, refreshed or posted.
    if (!WithProfile([this](ProfileRecord& record) { ResetDpiLevels(record, Model()); }))
        return;
    RefreshFromProfile();
    PostRequest(REQ_DPI);
}

void DpiPageUI::OnNotify(dui::TNotifyUI& msg) {
    // Dropping null senders here keeps the handlers from matching a control pointer that is null.
    if (!profile || !msg.pSender)
        return;
    if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CLICK)) {
        OnClick(msg.pSender);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CHECKCLICK)) {
        for (int level = 0; level < kDpiLevels; ++level) {
            if (OnLevelCheckClick(level, msg.pSender))
                return;
        }
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_KILLFOCUS) ||
               dui::IsNotify(msg, dui::DUI_MSGTYPE_RETURN)) {
        // Return and loss of focus both commit, so a field may be committed twice; the second time
        // it holds the rounded value and gives the same result.
        OnEditCommit(msg.pSender);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_VALUECHANGED)) {
        OnSliderValue(msg.pSender, true);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_VALUECHANGED_MOVE)) {
        OnSliderValue(msg.pSender, false);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_SHOWVALUE)) {
        OnSliderShowValue(msg);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_SELECTCHANGED)) {
        OnLevelSelected(msg.pSender);
    }
}

void DpiPageUI::OnClick(dui::CControlUI* sender) {
    if (sender == restore_) {
        RestoreDefaults();
        return;
    }
    for (int level = 0; level < kDpiLevels; ++level) {
        const auto i = static_cast<std::size_t>(level);
        // Only the level's own value slider; the X and Y sliders leave the level as it is.
        for (const ValueControls& value : values_) {
            if (value.level == level && value.axis == DpiAxis::Both && value.slider == sender) {
                WithFields([level](const DpiFields& f) { f.current = level; });
                return;
            }
        }
        if (sender == levels_[i].colour) {
            PickColour(level);
            return;
        }
    }
}

bool DpiPageUI::OnLevelCheckClick(int level, dui::CControlUI* sender) {
    if (sender != levels_[static_cast<std::size_t>(level)].check)
        return false;
    OnEnableCheck(level);
    return true;
}

void DpiPageUI::OnEnableCheck(int level) {
    const auto i = static_cast<std::size_t>(level);
    dui::CCheckBoxUI* check = levels_[i].check;
    // The current level stays on.
    if (level == CurrentLevel()) {
        check->SetCheck(true);
        return;
    }
    const bool on = check->GetCheck();
    WithFields([i, on](const DpiFields& f) { f.enabled[i] = on ? 1 : 0; });
    // The level's option has to follow the box, as it is enabled only while the level is.
    RefreshLevelOptions();
    PostRequest(REQ_DPI);
}

// Finds the level whose option was chosen and makes it current. The SelectLevel call is silent, as
// a notification would lead back here.
void DpiPageUI::OnLevelSelected(dui::CControlUI* sender) {
    for (int level = 0; level < kDpiLevels; ++level) {
        for (dui::COptionUI* selector : levels_[static_cast<std::size_t>(level)].selectors) {
            if (selector && selector == sender) {
                WithFields([level](const DpiFields& f) { f.current = level; });
                // The level's other option follows.
                SelectLevel(level, false);
                PostRequest(REQ_DPI);
                return;
            }
        }
    }
}

// Writes the slider's position to the record on every change, during a drag as well. Only the
// release restarts the debounce, so a drag does not restart it at each step.
void DpiPageUI::OnSliderValue(dui::CControlUI* sender, bool released) {
    for (const ValueControls& value : values_) {
        if (!value.slider || value.slider != sender)
            continue;
        const int units = value.slider->GetValue();
        WithProfile([&](ProfileRecord& record) {
            if (std::int32_t* entry = ValueEntry(record, value.level, value.axis))
                *entry = units;
        });
        if (released)
            RestartDebounce(Model().timers.dpiApply);
        return;
    }
}

void DpiPageUI::OnSliderShowValue(const dui::TNotifyUI& msg) {
    for (const ValueControls& value : values_) {
        if (!value.slider || value.slider != msg.pSender)
            continue;
        if (value.edit) {
            // The text is placed relative to the slider: wParam 240 with the slider's left edge at
            // 200 gives a padding of 43.
            const int left = static_cast<int>(msg.wParam) - value.slider->GetPos().left() + 3;
            value.edit->SetAttribute(QStringLiteral("padding"),
                                     QString::asprintf("%d,0,0,0", left));
            value.edit->SetText(QString::number(value.slider->GetValue() * kDpiStep));
        }
        return;
    }
}

// Limits the typed number to the range from 50 to the model's maximum, then rounds down to a step:
// where the maximum allows it, 1234 is stored as 24 and shown as 1200, and 30 becomes 50.
void DpiPageUI::OnEditCommit(dui::CControlUI* sender) {
    for (const ValueControls& value : values_) {
        if (!value.edit || value.edit != sender)
            continue;
        long long dpi = LeadingInteger(value.edit->GetText());
        if (dpi >= Model().dpiMax)
            dpi = Model().dpiMax;
        else if (dpi <= kDpiStep)
            dpi = kDpiStep;
        const auto units = static_cast<std::int32_t>(dpi / kDpiStep);
        WithProfile([&](ProfileRecord& record) {
            if (std::int32_t* entry = ValueEntry(record, value.level, value.axis))
                *entry = units;
        });
        if (value.slider)
            value.slider->SetValue(units);
        value.edit->SetText(QString::number(units * kDpiStep));
        PostRequest(REQ_DPI);
        return;
    }
}

void DpiPageUI::PickColour(int level) {
    const auto i = static_cast<std::size_t>(level);
    // When called from OnClick the button is not null, as it has just matched the sender.
    dui::CButtonUI* button = levels_[i].colour;
    Colour colour{};
    WithFields([&colour, i](const DpiFields& f) { colour = f.colours[i]; });
    const std::optional<std::uint32_t> picked = PickColourUnder(
        mainWindow, button->GetPos(), kPickerLeftShift, ColorRefToArgb(ToColorRef(colour)));
    if (!picked)
        return;
    // Into the record that is current now: another may have become current meanwhile.
    const Colour chosen = FromArgb(*picked);
    WithFields([&chosen, i](const DpiFields& f) { f.colours[i] = chosen; });
    // The picked value is already ARGB, so it needs no conversion here, unlike the record's
    // colour.
    button->SetBkColor(*picked);
    PostRequest(REQ_DPI);
}

} // namespace velqor
