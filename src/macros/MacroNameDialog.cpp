/*
 * Asks for a new name for a macro or a directory and checks it against the library, which it only
 * reads; applying the name is left to the caller. AskMacroName sets the mode, current name,
 * directory and library before creating the window, because the title and the checks depend on
 * them. An accepted name travels back in the same field that held the old one, and counts only
 * with the modal result 1.
 */
#include "macros/MacroNameDialog.h"

#include "platform/dui/Edit.h"
#include "ui/popups/MsgWnd.h"

namespace velqor {

MacroNameDialog::MacroNameDialog(const ModelDescriptor& model)
    : PopupWindow(QStringLiteral("MS_%1_MacroName").arg(model.number),
                  QStringLiteral("MS/MS_%1/profilename.xml").arg(model.number), false) {}

void MacroNameDialog::InitWindow() {
    SetTextKey(m_pm.FindControl(QStringLiteral("title_string")),
               mode == NAME_MODE_RENAME_DIRECTORY ? QStringLiteral("macro_5_text")
                                                  : QStringLiteral("macro_10_text"));
    // What a name field of a macro record holds.
    if (auto* edit = Find<dui::CEditUI>(QStringLiteral("edit_name")))
        edit->SetMaxChar(static_cast<int>(kMacroNameUnits) - 1);
}

void MacroNameDialog::OnClick(dui::TNotifyUI& msg) {
    const QString& sender = msg.pSender->GetName();
    if (sender == u"btn_cancel" || sender == u"btn_exit") {
        Close(0);
        return;
    }
    if (sender != u"btn_ok")
        return;
    const dui::CControlUI* edit = m_pm.FindControl(QStringLiteral("edit_name"));
    const QString text = edit ? edit->GetText() : QString();
    // This test must precede the others: the current name is itself in the library and would be
    // reported as taken. A change of case alone, such as "Fast" to "FAST", also ends here with 0.
    if (text.compare(name, Qt::CaseInsensitive) == 0) {
        Close(0);
        return;
    }
    if (text.isEmpty()) {
        ShowMsgWnd(GetHWND(), QStringLiteral("warn_name_1_text"));
        return;
    }
    const std::u16string typed = text.toStdU16String();
    // Without a library nothing counts as taken. A macro is compared only within its directory, so
    // two directories may each hold a macro of the same name.
    const bool taken =
        !macroList ? false
        : mode == NAME_MODE_RENAME_MACRO
            ? MacroNameExistsInDirectory(*macroList, directory.toStdU16String(), typed)
            : MacroDirectoryExists(*macroList, typed);
    if (taken) {
        ShowMsgWnd(GetHWND(), mode == NAME_MODE_RENAME_MACRO ? QStringLiteral("warn_name_1_text")
                                                             : QStringLiteral("warn_name_2_text"));
        return;
    }
    // Stored before closing, because AskMacroName reads it once the modal loop ends.
    name = text;
    Close(1);
}

QString AskMacroName(const ModelDescriptor& model, dui::HWND owner, MacroNameMode mode,
                     const QString& name, const QString& directory, const MacroLibrary& library) {
    // The dialog keeps a pointer to library, which is enough because it lives only for this modal
    // call. Cancelling and confirming the old name both give an empty string, so the caller cannot
    // tell them apart.
    MacroNameDialog dialog(model);
    dialog.mode = mode;
    dialog.name = name;
    dialog.directory = directory;
    dialog.macroList = &library;
    dialog.Create(owner, QStringLiteral("MS_%1_MacroName").arg(model.number),
                  dui::WS_POPUP | dui::WS_VISIBLE, dui::WS_EX_TOOLWINDOW, 0, 0, 800, 800);
    dialog.CenterWindow();
    return dialog.ShowModal() == 1 ? dialog.name : QString();
}

} // namespace velqor
