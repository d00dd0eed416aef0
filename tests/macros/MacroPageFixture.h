#pragma once

// The macro page of a running device page, on a data folder that outlives restarts, with
// helpers that reach its controls as a user does.

#include "macros/MacroPage.h"
#include "model/MacroLibrary.h"
#include "pages/PageFixture.h"
#include "platform/dui/List.h"

#include <QFile>
#include <QKeyEvent>
#include <QWindow>
#include <string>
#include <vector>

namespace velqor::test {

class MacroPageTest : public PageTest {
protected:
    const ModelDescriptor& Descriptor() const { return velqor::Model(model); }
    std::filesystem::path DataFolder() const { return data.path().toStdString(); }
    MacroPageUI& Macros() { return *Get<MacroPageUI>(Name("macro")); }
    MacroLibrary& Library() { return *Macros().macroList; }

    // The device page of the model with its macro tab shown.
    MacroPageUI& OpenMacroPage(int number) {
        OpenPage(number);
        EXPECT_TRUE(Click(Name("option_macro")));
        return Macros();
    }
    // "macro.data" before the program starts: a directory (without its record: more macros of
    // an earlier one) with macros of the given steps, after what the file holds.
    struct StoredMacro {
        std::u16string name;
        std::vector<MacroActionXy> actions;
    };
    void StoreDirectory(const std::u16string& directory, const std::vector<StoredMacro>& macros,
                        bool withRecord = true) {
        MacroLibrary library;
        LoadMacroData(Descriptor(), DataFolder(), library);
        if (withRecord) {
            auto record = std::make_unique<MacroEntry>(Descriptor());
            record->SetDirectory(directory);
            record->IsDirectory() = 1;
            library.push_back(std::move(record));
        }
        for (const StoredMacro& macro : macros) {
            auto entry = std::make_unique<MacroEntry>(Descriptor());
            entry->SetDirectory(directory);
            entry->SetName(macro.name);
            entry->ActionCount() = static_cast<std::int32_t>(macro.actions.size());
            for (std::size_t i = 0; i < macro.actions.size(); ++i)
                std::memcpy(entry->ActionBytes().data() + i * Descriptor().actionSize,
                            &macro.actions[i], Descriptor().actionSize);
            library.push_back(std::move(entry));
        }
        ASSERT_TRUE(SaveMacroData(Descriptor(), DataFolder(), library));
    }
    static MacroActionXy Key(std::uint8_t code, std::uint8_t kind, std::uint16_t delay) {
        MacroActionXy action{};
        action.code = code;
        action.kind = kind;
        action.delay = delay;
        return action;
    }
    static MacroActionXy Move(int x, int y, std::uint16_t delay) {
        MacroActionXy action{};
        action.code = MACRO_MOUSE_MOVE;
        action.kind = ACTION_MOVE;
        action.delay = delay;
        action.x = x;
        action.y = y;
        return action;
    }
    // Chooses directory k in the combo and macro row r in the list, by the mouse.
    void OpenMacro(int directory, int row) {
        dui::driver::Layout(Manager());
        ASSERT_TRUE(dui::driver::ChooseComboItem(Manager(), Name("combo_macro_dir"), directory));
        ClickRow(Name("macro_list"), row);
    }
    void ClickRow(const QString& list, int row) {
        dui::driver::Layout(Manager());
        auto* rows = Get<dui::CListUI>(list);
        ASSERT_NE(rows, nullptr);
        ASSERT_LT(row, rows->GetCount());
        rows->EnsureVisible(row);
        dui::driver::Layout(Manager());
        const QString name = QStringLiteral("velqor_test_row");
        dui::CControlUI* item = rows->GetItemAt(row);
        const QString old = item->GetName();
        item->SetName(name);
        EXPECT_TRUE(dui::driver::Click(Manager(), name));
        if (rows->GetItemAt(row) == item)
            item->SetName(old);
    }
    // A key as the desktop delivers it: to the main window's native window, where the hooks
    // see it.
    void NativeKey(int key, bool press, bool autoRepeat = false) {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier,
                        QString(), autoRepeat);
        QCoreApplication::sendEvent(window->GetWidget()->windowHandle(), &event);
        QCoreApplication::processEvents();
    }
    // Types into an edit and leaves it (the focus goes to the action list).
    void TypeAndLeave(const char* edit, const QString& text) {
        dui::driver::Layout(Manager());
        Find(Name(edit))->SetText(QString());
        EXPECT_TRUE(dui::driver::Type(Manager(), Name(edit), text));
        Manager().SetFocus(nullptr);
        QCoreApplication::processEvents();
    }
    QString RowText(int row, const char* label) {
        auto* item = dynamic_cast<dui::CContainerUI*>(
            Get<dui::CListUI>(Name("list_macro_action"))->GetItemAt(row));
        dui::CControlUI* control = item ? item->FindSubControl(QLatin1String(label)) : nullptr;
        return control ? control->GetText() : QString();
    }
    int ActionRows() { return Get<dui::CListUI>(Name("list_macro_action"))->GetCount(); }
    bool SaveBarShown() { return Control("ver_save_macro")->IsVisible(); }
    QByteArray StoredMacros() const {
        QFile file(data.filePath(QStringLiteral("ms_%1/macro.data").arg(model)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::vector<MacroActionXy> EditedActions() {
        std::vector<MacroActionXy> actions;
        const MacroWorkingCopy& edit = Macros().edit;
        actions.assign(edit.editActions.begin(), edit.editActions.begin() + edit.editCount);
        return actions;
    }
};

} // namespace velqor::test
