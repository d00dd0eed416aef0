// The page's side of the macro library: the sub-pages' view of it, the buttons that follow its
// changes, and the export of the open macro.

#include "link/DeviceLink.h"
#include "link/DeviceRequest.h"
#include "model/KeyMacroSync.h"
#include "pages/PageHost.h"
#include "ui/popups/FileDialogs.h"

namespace velqor {

void PageHost::HandMacrosToSubPages() {
    if (keysPage_)
        keysPage_->RefreshMacroDirectories(macros_);
    if (!macroPage_)
        return;
    macroPage_->macroList = &macros_;
    macroPage_->dataFolder = dataFolder_;
    macroPage_->ClearDirectories();
    for (const std::u16string& name : MacroDirectoryNames(macros_)) {
        const QString text = RecordText(name);
        macroPage_->directoryNames << text;
        macroPage_->AddDirectoryComboItem(text);
    }
}

void PageHost::OnMacroLibraryChanged(bool listChanged) {
    if (!link_)
        return;
    // Both kinds of change list the button page's directories again: its rows hold library
    // indexes, which a deletion moves.
    if (keysPage_)
        keysPage_->RefreshMacroDirectories(macros_);
    bool currentHasMacroButton = false;
    {
        const auto s = link_->Session().Lock();
        currentHasMacroButton = SyncKeyMacros(model_, s->profiles, macros_, s->Current());
    }
    if (!currentHasMacroButton)
        return;
    if (keysPage_) {
        for (int slot = 0; slot < static_cast<int>(kButtonCount); ++slot)
            keysPage_->RefreshKeyLabel(slot);
    }
    // A changed macro goes to the mouse, whose apply saves; new names only need saving.
    if (listChanged)
        Save();
    else
        PostRequest(REQ_APPLY);
}

void PageHost::ExportMacro() {
    const MacroEntry* open = macroPage_ ? macroPage_->openMacro : nullptr;
    if (!open)
        return;
    const QString path =
        ChooseFile({true, QStringLiteral("Macro File"), QStringLiteral("*.macro *.MACRO"),
                    QStringLiteral("macro"), QString::fromStdString(dataFolder_.string())});
    if (!path.isEmpty())
        velqor::ExportMacro(std::filesystem::path(path.toStdString()), *open);
}

} // namespace velqor
