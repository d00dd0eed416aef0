/*
 * Builds the pixel grid and moves the picture between the grid, an image file and the profile
 * record. The grid is made on the first show, and pixels_ and the record's oledPixels share one
 * index: strip r of eight rows, column x and pixel j sit at (r · kOledWidth + x) · 8 + j.
 * Clicking, clearing and importing change the record and the boxes; ApplyPicture posts the
 * request. OnNotify also routes mode, check box and slider events to the vibration handlers, so
 * FindControls looks up the controls of both halves.
 */
#include "settings/OledPage.h"

#include "link/events/OledFields.h"
#include "platform/dui/Button.h"
#include "platform/dui/Slider.h"
#include "platform/win/Folders.h"
#include "ui/image/OledPicture.h"
#include "ui/popups/FileDialogs.h"
#include "ui/popups/MsgWnd.h"

#include <algorithm>

namespace velqor {

namespace {

// Ten strips of eight rows make the height of 80. Together with kOledWidth they must give
// kOledPixelCount, because pixels_ is sized by that constant but indexed through these.
constexpr int kRows = 10;
constexpr int kRowHeight = 8;
constexpr int kColumnWidth = 4;
// The position of check_show_logo in kFeatures and of its flag in the record's vibrationFlags; the
// two orders must stay the same.
constexpr std::size_t kShowLogoFlag = 3;

} // namespace

OledPageUI::OledPageUI(const ModelDescriptor& model)
    : SubPageUI(SubPageKind::Oled, model) {}

// Both visibility setters try to build the grid, since either can be the one that makes the page
// visible. The base call comes first because the attempt asks IsVisible.
void OledPageUI::SetVisible(bool visible) {
    SubPageUI::SetVisible(visible);
    CreatePixelGridOnFirstShow();
}

void OledPageUI::SetInternVisible(bool visible) {
    SubPageUI::SetInternVisible(visible);
    CreatePixelGridOnFirstShow();
}

void OledPageUI::CreatePixelGridOnFirstShow() {
    // A filled pixels_ marks the grid as built, so later shows stop here.
    if (!IsVisible() || !pixels_.empty() || !m_pManager)
        return;
    CreatePixelGrid();
    // Earlier refreshes found pixels_ empty and had no box to set, so the stored picture is put
    // into the new boxes now.
    ShowPixels();
}

void OledPageUI::CreatePixelGrid() {
    const dui::AttributeList* style =
        m_pManager ? m_pManager->GetDefaultAttributeList(QStringLiteral("style_oled_btn"))
                   : nullptr;
    const QString prefix = QStringLiteral("ms_%1_").arg(Model().number);
    // Both vectors get their full size first. A missing row then leaves null entries in place, and
    // the remaining boxes keep the index of their byte in the record.
    columns_.assign(kRows * kOledWidth, nullptr);
    pixels_.assign(kOledPixelCount, nullptr);
    for (int r = 0; r < kRows; ++r) {
        dui::CContainerUI* row = rows_[static_cast<std::size_t>(r)];
        if (!row)
            continue;
        for (int x = 0; x < kOledWidth; ++x) {
            const int c = r * kOledWidth + x;
            auto* column = new dui::CVerticalLayoutUI;
            column->SetName(prefix + QStringLiteral("ver_oled_%1").arg(c));
            column->SetFixedWidth(kColumnWidth);
            row->Add(column);
            columns_[static_cast<std::size_t>(c)] = column;
            for (int j = 0; j < kRowHeight; ++j) {
                // For strip 2, column 5 and pixel 3, c is 2 · 126 + 5 = 257 and k is 257 · 8 + 3 =
                // 2059.
                const int k = c * kRowHeight + j;
                auto* box = new dui::CCheckBoxUI;
                box->SetName(prefix + QStringLiteral("check_oled_%1").arg(k));
                if (style) {
                    for (const auto& [name, value] : *style)
                        box->SetAttribute(name, value);
                }
                column->Add(box);
                pixels_[static_cast<std::size_t>(k)] = box;
            }
        }
    }
}

void OledPageUI::FindControls() {
    for (int r = 0; r < kRows; ++r)
        rows_[static_cast<std::size_t>(r)] =
            FindNamed<dui::CContainerUI>(QStringLiteral("hor_oled_%1").arg(r));
    applyButton_ = FindNamed(QStringLiteral("btn_apply_oled"));
    clearButton_ = FindNamed(QStringLiteral("btn_clear_oled"));
    loadButton_ = FindNamed(QStringLiteral("btn_load_image"));

    // Names count from 1 and stored modes from 0, so option_buzz_1 stands for mode 0.
    for (std::size_t i = 0; i < modes_.size(); ++i)
        modes_[i] = FindNamed<dui::COptionUI>(QStringLiteral("option_buzz_%1").arg(i + 1));
    for (std::size_t k = 0; k < strengths_.size(); ++k) {
        strengths_[k].slider =
            FindNamed<dui::CSliderUI>(QStringLiteral("slider_buzzy_%1").arg(k + 1));
        strengths_[k].bar =
            FindNamed<dui::CSliderUI>(QStringLiteral("progress_buzz_%1").arg(k + 1));
    }
    if (Model().hasXyDpi) {
        strengths_[0].tableSlider = FindNamed<dui::CSliderUI>(QStringLiteral("slider_buzzy"));
        strengths_[0].tableBar = FindNamed<dui::CSliderUI>(QStringLiteral("progress_buzz"));
    }
    countdownCheck_ = FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_jishi"));
    countdownShown_ = FindNamed(QStringLiteral("hor_jishi"));
    minutesSlider_ = FindNamed<dui::CSliderUI>(QStringLiteral("slider_jishi_timer"));
    countdownLabel_ = FindNamed(QStringLiteral("label_jishi"));
    featureGroup_ = FindNamed(QStringLiteral("ver_new_buzzy"));
    static constexpr std::array<const char*, 4> kFeatures{"check_blow_buzzy", "check_start_buzzy",
                                                          "check_dpi_buzzy", "check_show_logo"};
    for (std::size_t i = 0; i < features_.size(); ++i)
        features_[i] = FindNamed<dui::CCheckBoxUI>(QLatin1String(kFeatures[i]));
    restoreButton_ = FindNamed(QStringLiteral("btn_restore_buzz"));
    // Model 2 shows its feature switches only for a mouse that reports having them.
    if (!Model().hasXyDpi)
        ShowFeatureGroup(false);
}

void OledPageUI::ShowPixels() {
    // The picture is copied out first, so that thousands of boxes are not updated while the record
    // is held.
    std::vector<std::uint8_t> lit(kOledPixelCount, 0);
    const bool read = WithProfile([&lit](ProfileRecord& record) {
        WithOledProfile(record, [&lit](auto& p) { std::ranges::copy(p.oledPixels, lit.begin()); });
    });
    if (!read)
        return;
    for (std::size_t k = 0; k < pixels_.size(); ++k) {
        if (pixels_[k])
            pixels_[k]->SetCheck(lit[k] == 1);
    }
}

void OledPageUI::OnNotify(dui::TNotifyUI& msg) {
    if (!profile || !msg.pSender)
        return;
    if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CLICK))
        OnClick(msg.pSender);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CHECKCLICK))
        OnCheckClick(msg.pSender);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_SELECTCHANGED))
        OnModeSelected(msg.pSender);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_VALUECHANGED))
        OnSliderValue(msg.pSender, true);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_VALUECHANGED_MOVE))
        OnSliderValue(msg.pSender, false);
}

void OledPageUI::OnClick(dui::CControlUI* sender) {
    if (sender == applyButton_)
        ApplyPicture();
    else if (sender == clearButton_)
        ClearPicture();
    else if (sender == loadButton_)
        ImportImage();
    else if (sender == restoreButton_)
        RestoreDefaults();
}

// The box's position in pixels_ is the index of its byte in the record. The search is linear over
// the whole grid, and OnCheckClick comes here only after its few other check boxes did not match.
void OledPageUI::OnPixelClick(dui::CControlUI* sender) {
    const auto found = std::ranges::find(pixels_, sender);
    if (found == pixels_.end())
        return;
    const auto k = static_cast<std::size_t>(found - pixels_.begin());
    const std::uint8_t lit = (*found)->GetCheck() ? 1 : 0;
    WithProfile([k, lit](ProfileRecord& record) {
        WithOledProfile(record, [k, lit](auto& p) { p.oledPixels[k] = lit; });
    });
}

// Changes the record and the grid only; the empty picture goes out with a later request.
void OledPageUI::ClearPicture() {
    WithProfile([](ProfileRecord& record) {
        WithOledProfile(record, [](auto& p) { std::ranges::fill(p.oledPixels, 0); });
    });
    ShowPixels();
}

// Applying a picture also switches its display on. SetFeatureFlag writes only the record, so the
// check box is set separately, and both are done before the request is posted.
void OledPageUI::ApplyPicture() {
    SetFeatureFlag(kShowLogoFlag, true);
    if (features_[kShowLogoFlag])
        features_[kShowLogoFlag]->SetCheck(true);
    PostRequest(REQ_APPLY);
}

void OledPageUI::ImportImage() {
    FileDialogRequest request;
    request.filterName = QStringLiteral("Image File");
    request.patterns = QStringLiteral("*.png *.bmp *.jpg *.PNG *.BMP *.JPG");
    request.initialFolder = win::GetPictureDirectory();
    const QString path = ChooseFile(request);
    // An empty path means no file was chosen, and the current picture stays.
    if (path.isEmpty())
        return;
    const auto picture = ImportOledPicture(path);
    if (picture) {
        // Screen row 8r + j of column x is byte (r · 126 + x) · 8 + j.
        WithProfile([&picture](ProfileRecord& record) {
            WithOledProfile(record, [&picture](auto& p) {
                for (int r = 0; r < kRows; ++r) {
                    for (int x = 0; x < kOledWidth; ++x) {
                        for (int j = 0; j < kRowHeight; ++j) {
                            // The source runs row by row, the record column by column within a
                            // strip. With r = 2, x = 5 and j = 3, source entry (16 + 3) · 126 + 5
                            // = 2399 goes to byte 2059.
                            const auto at =
                                static_cast<std::size_t>((kRowHeight * r + j) * kOledWidth + x);
                            // Nonzero source values are stored as exactly 1, because ShowPixels
                            // lights a box for no other value.
                            p.oledPixels[static_cast<std::size_t>(
                                (r * kOledWidth + x) * kRowHeight + j)] =
                                (*picture)[at] != 0 ? 1 : 0;
                        }
                    }
                }
            });
        });
    }
    // This runs for a refused file too; the import has then changed nothing, so the grid shows the
    // stored picture.
    ShowPixels();
    if (!picture)
        ShowMsgWnd(mainWindow, QStringLiteral("picture_refused_text"));
}

} // namespace velqor
