#pragma once

// The profile and macro lists: CListViewUI shows one row as selected with its own look, and
// its rows CListItemUI (built from "MacroListItemLayout.xml") switch between the normal,
// hover and selected pages of their "list_node_tab".

#include "platform/dui/DialogBuilder.h"
#include "platform/dui/List.h"

namespace velqor {

class CListItemUI : public dui::CListContainerElementUI {
public:
    CListItemUI();
    QString GetClass() const override;
    void DoEvent(dui::TEventUI& event) override;

    bool IsRowSelected() const { return selected_; }
    // Marks the row selected or not and shows the matching page of its "list_node_tab".
    void SetRowSelected(bool selected);
    // The name on every page's "name" label, as text and tooltip.
    void SetItemName(QString name);
    const QString& ItemName() const { return itemName_; }
    // Renames the control oldName of the selected page to newName.
    void RenameTabControl(QString newName, QString oldName);
    const QString& RowName() const { return rowName_; }

private:
    void ShowPage(int page);

    bool selected_ = false;
    QString itemName_;
    QString rowName_;
};

class CListViewUI : public dui::CListUI, public dui::IDialogBuilderCallback {
public:
    CListViewUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    dui::CControlUI* CreateControl(const QString& className) override;

    // Gives row i (-1: none) the selected look; the list's own selection is not changed.
    // A row that does not exist is ignored (false).
    bool SelectRow(int row);
    int SelectedRow() const { return selectedRow_; }

private:
    CListItemUI* Row(int row) const;
    int selectedRow_ = -1;
};

// A row of "MacroListItemLayout.xml" showing the name, its edit button named rowName; null when
// the skin cannot be built.
CListItemUI* CreateNamedListItem(dui::CPaintManagerUI* manager, const QString& name,
                                 const QString& rowName);

dui::CControlUI* CreateListItemUI();
dui::CControlUI* CreateListViewUI();

} // namespace velqor
