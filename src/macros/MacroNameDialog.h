#pragma once

// The modal name dialog of a model's macro directories and macros ("MS_<n>_MacroName"). OK
// with the name it was given (in any letter case) ends it unchanged; an empty name, or one in
// use in its scope (a directory among all directories, a macro within its directory, without
// regard to case), is refused with a warning; any other name is handed back with the result 1.

#include "model/ForModel.h"
#include "model/MacroLibrary.h"
#include "model/ModelTable.h"
#include "ui/popups/PopupWindow.h"

namespace velqor {

enum MacroNameMode : int {
    NAME_MODE_RENAME_DIRECTORY = 2,
    NAME_MODE_RENAME_MACRO = 3,
};

class MacroNameDialog : public PopupWindow {
public:
    explicit MacroNameDialog(const ModelDescriptor& model);

    QString directory; // the macro's directory; empty for a directory name
    QString name;      // the current name; the accepted one after the result 1
    const MacroLibrary* macroList = nullptr;
    int mode = 0;

protected:
    void InitWindow() override;
    void OnClick(dui::TNotifyUI& msg) override;
};

// Runs the dialog over owner; the accepted new name, or empty when nothing changes.
QString AskMacroName(const ModelDescriptor& model, dui::HWND owner, MacroNameMode mode,
                     const QString& name, const QString& directory, const MacroLibrary& library);

using CMS_1_MacroName = ForModel<MacroNameDialog, 1>;
using CMS_2_MacroName = ForModel<MacroNameDialog, 2>;
using CMS_3_MacroName = ForModel<MacroNameDialog, 3>;
using CMS_4_MacroName = ForModel<MacroNameDialog, 4>;
using CMS_5_MacroName = ForModel<MacroNameDialog, 5>;
using CMS_6_MacroName = ForModel<MacroNameDialog, 6>;
using CMS_7_MacroName = ForModel<MacroNameDialog, 7>;
using CMS_8_MacroName = ForModel<MacroNameDialog, 8>;
using CMS_9_MacroName = ForModel<MacroNameDialog, 9>;
using CMS_10_MacroName = ForModel<MacroNameDialog, 10>;
using CMS_11_MacroName = ForModel<MacroNameDialog, 11>;

} // namespace velqor
