/*
 * Keeps one ARGB colour in step across a palette, a swatch and three numeric edits. InitWindow
 * finds the controls and pushes the starting colour through Choose; later, Notify sends clicks,
 * palette changes and typed text to handlers that update colour first and then the controls.
 * InitWindow reads position and colour, so PickColourUnder sets both before it creates the window.
 * The edits are filled by way of COLORREF, which has red and blue swapped and no alpha.
 */
#include "ui/popups/DpiColorWnd.h"

#include "platform/dui/ColorPalette.h"
#include "ui/text/TextUtilities.h"

#include <limits>

namespace velqor {

namespace {
constexpr int kWidth = 250;
constexpr int kHeight = 200;
constexpr const char* kEditNames[] = {"r_edit", "g_edit", "b_edit"};
constexpr int kComponentShift[] = {16, 8, 0}; // red, green, blue in ARGB
} // namespace

const std::array<std::uint32_t, 16> CDpiColorWnd::presetColours{
    0xFF00FFFF, 0xFF6CFF00, 0xFF7F00FF, 0xFF007FFF, 0xFF0000FF, 0xFF7FFF00, 0xFFFF5400, 0xFFFF7F00,
    0xFFFFB400, 0xFFFFFF00, 0xFFFF0000, 0xFFFF00FF, 0xFF1EB40A, 0xFF48B1FF, 0xFFFF48B0, 0xFFFFFFFF};

// Red and blue change places and alpha is dropped: 0xFF112233 gives 0x00332211. The swap is its
// own inverse, which ColorRefToArgb relies on.
std::uint32_t ArgbToColorRef(std::uint32_t argb) {
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

std::uint32_t ColorRefToArgb(std::uint32_t colorRef) {
    return 0xFF000000u | ArgbToColorRef(colorRef);
}

CDpiColorWnd::CDpiColorWnd()
    : PopupWindow(QStringLiteral("DpiColorWnd"), QStringLiteral("DpiColorDialog.xml"), false) {
    // Esc counts as cancel_btn and so ends with 0. The false above keeps the window from deleting
    // itself, because PickColourUnder holds it on the stack.
    SetEscapeButton(QStringLiteral("cancel_btn"));
}

void CDpiColorWnd::InitWindow() {
    SetWindowPos(position.x(), position.y(), kWidth, kHeight);
    palette_ = Find<dui::CColorPaletteUI>(QStringLiteral("ColorPallet"));
    swatch_ = m_pm.FindControl(QStringLiteral("color_show_control"));
    // Index i must mean the same component here and in kComponentShift.
    for (std::size_t i = 0; i < edits_.size(); ++i)
        edits_[i] = m_pm.FindControl(QLatin1String(kEditNames[i]));
    Choose(colour);
}

void CDpiColorWnd::Choose(std::uint32_t argb) {
    colour = argb;
    if (palette_)
        palette_->SetSelectColor(argb);
    if (swatch_)
        swatch_->SetBkColor(argb | 0xFF000000u);
    RefreshColor(ArgbToColorRef(argb));
}

// Leaves colour and the palette alone, so callers set those themselves. 0x00332211 shows 17, 34
// and 51.
void CDpiColorWnd::RefreshColor(std::uint32_t colorRef) {
    const std::uint32_t argb = ColorRefToArgb(colorRef);
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        if (edits_[i])
            edits_[i]->SetText(QString::number((argb >> kComponentShift[i]) & 0xFF));
    }
    if (swatch_)
        swatch_->SetBkColor(argb);
}

// Replaces just the sender's component. With colour 0xFF112233, typing 300 into g_edit turns its
// text into 255 and colour into 0xFF11FF33. An empty edit counts as 0 but keeps its empty text,
// since RefreshColor is not called here.
void CDpiColorWnd::OnColorTextChanged(dui::TNotifyUI& msg) {
    colour |= 0xFF000000u;
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        // The null test stops a null sender from matching an edit the skin lacks.
        if (msg.pSender != edits_[i] || !edits_[i])
            continue;
        long long value = LeadingInteger(edits_[i]->GetText());
        if (value > 255) {
            edits_[i]->SetText(QStringLiteral("255"));
            value = 255;
        } else if (value < 0) {
            edits_[i]->SetText(QStringLiteral("0"));
            value = 0;
        }
        const int shift = kComponentShift[i];
        // The clamped value fits in eight bits, so it cannot spill into the neighbouring
        // component.
        colour = (colour & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(value) << shift);
    }
    if (palette_)
        palette_->SetSelectColor(colour);
    if (swatch_)
        swatch_->SetBkColor(colour);
}

void CDpiColorWnd::OnClick(dui::TNotifyUI& msg) {
    const QString& name = msg.pSender->GetName();
    if (name == u"confirm_btn") {
        Close(1);
        return;
    }
    if (name == u"cancel_btn") {
        Close(0);
        return;
    }
    for (std::size_t i = 0; i < presetColours.size(); ++i) {
        // Control names count from 1: mouse_dpi_color_1 picks presetColours[0].
        if (name == QStringLiteral("mouse_dpi_color_%1").arg(i + 1))
            Choose(presetColours[i]);
    }
}

void CDpiColorWnd::Notify(dui::TNotifyUI& msg) {
    if (msg.sType == QLatin1String(dui::DUI_MSGTYPE_CLICK)) {
        OnClick(msg);
    } else if ((msg.sType == QLatin1String(dui::DUI_MSGTYPE_COLORCHANGED) ||
                msg.sType == QLatin1String(dui::DUI_MSGTYPE_COLORCHANGEDBUTTONUP)) &&
               msg.pSender == palette_ && palette_) {
        colour = palette_->GetSelectColor();
        if (swatch_)
            swatch_->SetBkColor(colour);
        RefreshColor(ArgbToColorRef(colour));
    } else if (msg.sType == QLatin1String(dui::DUI_MSGTYPE_TEXTCHANGED)) {
        OnColorTextChanged(msg);
    }
}

std::optional<std::uint32_t> PickColourUnder(dui::HWND owner, const QRect& control, int leftShift,
                                             std::uint32_t argb) {
    QRect window;
    if (auto* main = dui::CWindowWnd::FromHWND(owner))
        window = main->GetWindowRect();
    CDpiColorWnd picker;
    picker.colour = argb;
    // With the window at (100, 50), a control at (10, 10) of height 20 and no shift, the picker
    // opens at (110, 80). If owner has no window object, the rectangle stays empty and adds 0.
    picker.position = QPoint(window.left() + control.left() - leftShift,
                             window.top() + control.top() + control.height());
    picker.Create(owner, QString(), dui::WS_POPUP | dui::WS_VISIBLE, dui::WS_EX_TOOLWINDOW, 0, 0,
                  800, 800);
    if (picker.ShowModal() != 1)
        return std::nullopt;
    return picker.colour;
}

} // namespace velqor
