#pragma once

// The modal name dialog of a model's profiles ("MS_<n>_ProfileName"): refuses an empty name and
// one that a profile of the model bears (without regard to case), and hands the accepted name
// back with the result 1. The edit takes at most 99 characters, what the record holds.

#include "model/ModelTable.h"
#include "ui/popups/PopupWindow.h"

#include <functional>
#include <memory>
#include <string_view>

namespace velqor {

class ProfileNameDialog : public PopupWindow {
public:
    explicit ProfileNameDialog(const ModelDescriptor& model);

    QString titleKey;
    // Whether a profile of the model bears a name (without regard to case).
    std::function<bool(std::u16string_view)> nameUsed;
    QString resultName;

protected:
    void InitWindow() override;
    void Notify(dui::TNotifyUI& msg) override;
    void OnClick(dui::TNotifyUI& msg) override;

private:
    // OK: the typed name, unless it is empty or taken.
    void Confirm();
};

template <int Number>
class ModelProfileName final : public ProfileNameDialog {
public:
    ModelProfileName()
        : ProfileNameDialog(velqor::Model(Number)) {}
};

using CMS_1_ProfileName = ModelProfileName<1>;
using CMS_2_ProfileName = ModelProfileName<2>;
using CMS_3_ProfileName = ModelProfileName<3>;
using CMS_4_ProfileName = ModelProfileName<4>;
using CMS_5_ProfileName = ModelProfileName<5>;
using CMS_6_ProfileName = ModelProfileName<6>;
using CMS_7_ProfileName = ModelProfileName<7>;
using CMS_8_ProfileName = ModelProfileName<8>;
using CMS_9_ProfileName = ModelProfileName<9>;
using CMS_10_ProfileName = ModelProfileName<10>;
using CMS_11_ProfileName = ModelProfileName<11>;

// The name dialog of the model, as the model's own type.
std::unique_ptr<ProfileNameDialog> CreateProfileNameDialog(const ModelDescriptor& model);

// Runs the dialog over owner; the accepted name, or empty when it was cancelled.
QString AskProfileName(const ModelDescriptor& model, dui::HWND owner, const QString& titleKey,
                       std::function<bool(std::u16string_view)> nameUsed);

} // namespace velqor
