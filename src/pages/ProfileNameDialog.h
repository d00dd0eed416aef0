#pragma once

// The modal name dialog of a model's profiles ("MS_<n>_ProfileName"): refuses an empty name and
// one that a profile of the model bears (without regard to case), and hands the accepted name
// back with the result 1. The edit takes at most 99 characters, what the record holds.

#include "model/ForModel.h"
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

using CMS_1_ProfileName = ForModel<ProfileNameDialog, 1>;
using CMS_2_ProfileName = ForModel<ProfileNameDialog, 2>;
using CMS_3_ProfileName = ForModel<ProfileNameDialog, 3>;
using CMS_4_ProfileName = ForModel<ProfileNameDialog, 4>;
using CMS_5_ProfileName = ForModel<ProfileNameDialog, 5>;
using CMS_6_ProfileName = ForModel<ProfileNameDialog, 6>;
using CMS_7_ProfileName = ForModel<ProfileNameDialog, 7>;
using CMS_8_ProfileName = ForModel<ProfileNameDialog, 8>;
using CMS_9_ProfileName = ForModel<ProfileNameDialog, 9>;
using CMS_10_ProfileName = ForModel<ProfileNameDialog, 10>;
using CMS_11_ProfileName = ForModel<ProfileNameDialog, 11>;

// The name dialog of the model, as the model's own type.
std::unique_ptr<ProfileNameDialog> CreateProfileNameDialog(const ModelDescriptor& model);

// Runs the dialog over owner; the accepted name, or empty when it was cancelled.
QString AskProfileName(const ModelDescriptor& model, dui::HWND owner, const QString& titleKey,
                       std::function<bool(std::u16string_view)> nameUsed);

} // namespace velqor
