/*
 * Keeps the lighting controls and the profile record in step. A refresh fills the controls from
 * the record. A click, selection, committed edit, slider or palette change goes through OnNotify
 * to a handler that writes the record, updates what is shown and then posts REQ_LIGHTING or
 * restarts the debounce. The section and colour updates read the record again instead of taking
 * values from their caller, so they must run after the write. FindControls fills the control
 * pointers first; those left null are skipped.
 */
#include "settings/LightPage.h"

#include "model/ProfileDefaults.h"
#include "platform/dui/ColorPalette.h"
#include "platform/dui/Edit.h"
#include "platform/dui/List.h"
#include "platform/dui/Slider.h"
#include "ui/text/TextUtilities.h"

namespace velqor {

namespace {

constexpr int kMaxComponent = 255;

// The sections a light mode uses: brightness, breathing speed, colour.
struct Sections {
    bool brightness;
    bool speed;
    bool color;
};
// The row index is the stored light mode, so the rows must stay in mode order and a new mode needs
// its own row. Mode 2, for example, shows the breathing speed and the colour but no brightness.
constexpr std::array<Sections, 12> kSectionsByMode{{
    {false, false, false}, // 0: off
    {true, false, true},
    {false, true, true},
    {false, true, false},
    {false, true, false},
    {true, false, false},
    {false, true, false},
    {false, true, false},
    {false, true, false},
    {false, true, false},
    {false, true, false},
    {false, true, false},
}};

// A mode outside the table, such as -1 or 12, hides all three sections.
Sections SectionsOf(std::int32_t mode) {
    if (mode < 0 || static_cast<std::size_t>(mode) >= kSectionsByMode.size())
        return {false, false, false};
    return kSectionsByMode[static_cast<std::size_t>(mode)];
}

// Alpha is fixed at 0xFF, so red 255, green 127 and blue 0 give 0xFFFF7F00. Each component is
// widened to unsigned before its shift.
std::uint32_t ToArgb(const Colour& c) {
    return 0xFF000000u | static_cast<std::uint32_t>(c.red) << 16 |
           static_cast<std::uint32_t>(c.green) << 8 | static_cast<std::uint32_t>(c.blue);
}

// Each narrowing cast keeps the low eight bits, which cuts off alpha and the higher components:
// 0xFFFF7F00 gives 255, 127 and 0. The fourth member is set to 0.
Colour FromArgb(std::uint32_t argb) {
    return {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb), 0};
}

void ShowIf(dui::CControlUI* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

void ShowSlider(dui::CSliderUI* slider, std::int32_t value) {
    if (!slider)
        return;
    slider->SetValue(value);
    slider->SetText(QString::number(value));
}

} // namespace

LightPageUI::LightPageUI(const ModelDescriptor& model)
    : SubPageUI(SubPageKind::Light, model) {}

void LightPageUI::FindControls() {
    mode_ = FindNamed<dui::CComboUI>(QStringLiteral("light_mode_combo"));
    brightnessSection_ = FindNamed(QStringLiteral("ver_brightness"));
    speedSection_ = FindNamed(QStringLiteral("ver_breathspeed"));
    colorSection_ = FindNamed(QStringLiteral("ver_color"));
    brightness_ = FindNamed<dui::CSliderUI>(QStringLiteral("slider_brightness"));
    speed_ = FindNamed<dui::CSliderUI>(QStringLiteral("slider_breathspeed"));
    edits_ = {FindNamed<dui::CEditUI>(QStringLiteral("r_edit")),
              FindNamed<dui::CEditUI>(QStringLiteral("g_edit")),
              FindNamed<dui::CEditUI>(QStringLiteral("b_edit"))};
    preview_ = FindNamed(QStringLiteral("preview_control"));
    palette_ = FindNamed<dui::CColorPaletteUI>(QStringLiteral("light_color_pallet"));
    // Button names count from 1 and the array from 0: btn_color_1 is painted with presetColors[0],
    // the same entry that OnClick stores for it.
    for (std::size_t k = 0; k < presets_.size(); ++k) {
        presets_[k] = FindNamed(QStringLiteral("btn_color_%1").arg(k + 1));
        if (presets_[k])
            presets_[k]->SetBkColor(presetColors[k]);
    }
    restore_ = FindNamed(QStringLiteral("btn_restore_light"));
}

// The values are copied out first and the controls are set after WithProfile has returned, because
// selecting the mode with notice can lead to OnModeSelected, which enters WithProfile itself.
// Without a record the controls stay as they are.
void LightPageUI::RefreshFromProfile() {
    std::int32_t mode = 0;
    std::int32_t brightness = 0;
    std::int32_t speed = 0;
    const bool read = WithProfile([&](ProfileRecord& record) {
        record.Visit([&](auto& p) {
            mode = p.lightMode;
            brightness = p.lightBrightness;
            speed = p.lightBreathSpeed;
        });
    });
    if (!read)
        return;
    if (mode_) {
        // With notice, so that a mode shown anew is sent while the page is visible; a mode the
        // combo lacks selects nothing.
        if (mode >= 0 && mode < mode_->GetCount())
            mode_->SelectItem(mode, false, true);
        else
            mode_->SelectItem(-1, false, false);
    }
    ShowSlider(brightness_, brightness);
    ShowSlider(speed_, speed);
    RefreshColorControls();
    ShowSectionsForMode();
}

void LightPageUI::ShowSectionsForMode() {
    std::int32_t mode = 0;
    if (!WithProfile([&mode](ProfileRecord& record) { mode = record.LightMode(); }))
        return;
    const Sections shown = SectionsOf(mode);
    ShowIf(brightnessSection_, shown.brightness);
    ShowIf(speedSection_, shown.speed);
    ShowIf(colorSection_, shown.color);
}

void LightPageUI::RefreshColorControls() {
    Colour colour{};
    if (!WithProfile([&colour](ProfileRecord& record) {
            colour = record.Visit([](auto& p) { return p.lightColor; });
        }))
        return;
    // The order must match edits_ in FindControls and parts in OnColorEditCommit, since the index
    // alone ties a component to its edit.
    const std::array<std::uint8_t, 3> components{colour.red, colour.green, colour.blue};
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        if (edits_[i])
            edits_[i]->SetText(QString::number(components[i]));
    }
    const std::uint32_t argb = ToArgb(colour);
    if (preview_)
        preview_->SetBkColor(argb);
    if (palette_)
        palette_->SetSelectColor(argb);
}

void LightPageUI::RestoreDefaults() {
    // Without a record nothing is reset, so neither the refresh nor the request follows.
    if (!WithProfile([this](ProfileRecord& record) { ResetLighting(record, Model()); }))
        return;
    RefreshFromProfile();
    PostRequest(REQ_LIGHTING);
}

void LightPageUI::OnNotify(dui::TNotifyUI& msg) {
    // A null sender is dropped here because a control that was not found is null as well and would
    // compare equal to it, as restore_ would in OnClick.
    if (!profile || !msg.pSender)
        return;
    if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CLICK))
        OnClick(msg.pSender);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_ITEMSELECT))
        OnModeSelected(msg.pSender, static_cast<int>(msg.wParam));
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_KILLFOCUS) ||
             dui::IsNotify(msg, dui::DUI_MSGTYPE_RETURN))
        OnColorEditCommit(msg.pSender);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_VALUECHANGED))
        OnSliderValue(msg.pSender, true);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_VALUECHANGED_MOVE))
        OnSliderValue(msg.pSender, false);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_COLORCHANGED))
        OnPaletteChanged(msg.pSender);
}

void LightPageUI::OnClick(dui::CControlUI* sender) {
    if (sender == restore_) {
        RestoreDefaults();
        return;
    }
    for (std::size_t k = 0; k < presets_.size(); ++k) {
        if (presets_[k] && presets_[k] == sender) {
            StoreColor(presetColors[k]);
            PostRequest(REQ_LIGHTING);
            return;
        }
    }
}

void LightPageUI::OnModeSelected(dui::CControlUI* sender, int index) {
    if (!mode_ || sender != mode_)
        return;
    WithProfile([index](ProfileRecord& record) { record.LightMode() = index; });
    ShowSectionsForMode();
    PostRequest(REQ_LIGHTING);
}

// Moves and the release both store the value and show it as text, but only the release restarts
// the debounce.
void LightPageUI::OnSliderValue(dui::CControlUI* sender, bool released) {
    if (!sender || (sender != brightness_ && sender != speed_))
        return;
    // The cast holds because the sender has just been matched with one of the two slider pointers.
    auto* slider = static_cast<dui::CSliderUI*>(sender);
    const std::int32_t value = slider->GetValue();
    const bool isBrightness = sender == brightness_;
    WithProfile([value, isBrightness](ProfileRecord& record) {
        record.Visit(
            [&](auto& p) { (isBrightness ? p.lightBrightness : p.lightBreathSpeed) = value; });
    });
    slider->SetText(QString::number(value));
    if (released)
        RestartDebounce(Model().timers.lightApply);
}

void LightPageUI::OnColorEditCommit(dui::CControlUI* sender) {
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        dui::CEditUI* edit = edits_[i];
        if (!edit || edit != sender)
            continue;
        // A typed 300 becomes 255 and -5 becomes 0. The range must be enforced before the cast to
        // eight bits, which would turn 300 into 44.
        long long value = LeadingInteger(edit->GetText());
        if (value < 0 || value > kMaxComponent) {
            value = value < 0 ? 0 : kMaxComponent;
            edit->SetText(QString::number(value));
        }
        const auto component = static_cast<std::uint8_t>(value);
        WithProfile([i, component](ProfileRecord& record) {
            record.Visit([&](auto& p) {
                // The whole colour is copied, changed and written back, so the two components not
                // being edited keep their stored values; i = 1 changes green alone.
                Colour colour = p.lightColor;
                std::array<std::uint8_t*, 3> parts{&colour.red, &colour.green, &colour.blue};
                *parts[i] = component;
                colour.zero = 0;
                p.lightColor = colour;
            });
        });
        // Rewrites all three edits from the record, so the committed edit ends up showing the
        // stored number whatever else was typed around it.
        RefreshColorControls();
        PostRequest(REQ_LIGHTING);
        return;
    }
}

void LightPageUI::OnPaletteChanged(dui::CControlUI* sender) {
    if (!palette_ || sender != palette_)
        return;
    StoreColor(palette_->GetSelectColor());
    // Each palette change is stored and shown at once but starts the wait again, so a run of
    // changes is sent after the last one.
    RestartDebounce(Model().timers.lightApply);
}

// Stores and shows without sending. The callers choose how to send: a preset click posts the
// request directly, a palette change goes through the debounce.
void LightPageUI::StoreColor(std::uint32_t argb) {
    const Colour colour = FromArgb(argb);
    WithProfile([&colour](ProfileRecord& record) {
        record.Visit([&colour](auto& p) { p.lightColor = colour; });
    });
    RefreshColorControls();
}

} // namespace velqor
