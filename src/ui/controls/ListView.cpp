/*
 * Gives list rows three looks by switching tab pages, and lets the list highlight one row at a
 * time. A row's selected flag gates the hover look, so mouse movement changes pages only while the
 * flag is clear. SelectRow takes the look from the old row before giving it to the new one, and
 * CreateNamedListItem builds a row from its skin and then fills in the labels and the button name.
 */
#include "ui/controls/ListView.h"

#include "platform/win/Trace.h"

namespace velqor {

namespace {
// These are item positions in the tab, so the skin must list its pages in this order.
constexpr int kNormalPage = 0;
constexpr int kHoverPage = 1;
constexpr int kSelectedPage = 2;

dui::CTabLayoutUI* NodeTab(dui::CContainerUI& row) {
    return dynamic_cast<dui::CTabLayoutUI*>(row.FindSubControl(QStringLiteral("list_node_tab")));
}
} // namespace

CListItemUI::CListItemUI() {
    win::Trace("\t------CListItemUI");
}

QString CListItemUI::GetClass() const {
    return QStringLiteral("ListItemUI");
}

void CListItemUI::ShowPage(int page) {
    if (dui::CTabLayoutUI* tab = NodeTab(*this))
        tab->SelectItem(page);
}

void CListItemUI::DoEvent(dui::TEventUI& event) {
    if (!selected_) {
        if (event.Type == dui::UIEVENT_MOUSEENTER)
            ShowPage(kHoverPage);
        else if (event.Type == dui::UIEVENT_MOUSELEAVE)
            ShowPage(kNormalPage);
    }
    // The base class receives the event in every case, also after a page change.
    CListContainerElementUI::DoEvent(event);
}

void CListItemUI::SetRowSelected(bool selected) {
    selected_ = selected;
    ShowPage(selected ? kSelectedPage : kNormalPage);
}

void CListItemUI::SetItemName(QString name) {
    // The name is stored before the tab is looked up, so ItemName() answers even for a row without
    // one.
    itemName_ = std::move(name);
    dui::CTabLayoutUI* tab = NodeTab(*this);
    if (!tab)
        return;
    // Each page has its own label, so all three are set; otherwise a page change would bring up an
    // old name.
    for (int page = kNormalPage; page <= kSelectedPage; ++page) {
        auto* container = dynamic_cast<dui::CContainerUI*>(tab->GetItemAt(page));
        dui::CControlUI* label =
            container ? container->FindSubControl(QStringLiteral("name")) : nullptr;
        if (label) {
            label->SetText(itemName_);
            label->SetToolTip(itemName_);
        }
    }
}

// Only the selected page is searched, and rowName_ changes even when oldName is not found. A
// second rename must pass the name given by the first.
void CListItemUI::RenameTabControl(QString newName, QString oldName) {
    rowName_ = newName;
    dui::CTabLayoutUI* tab = NodeTab(*this);
    auto* page = tab ? dynamic_cast<dui::CContainerUI*>(tab->GetItemAt(kSelectedPage)) : nullptr;
    if (dui::CControlUI* control = page ? page->FindSubControl(oldName) : nullptr)
        control->SetName(newName);
}

CListViewUI::CListViewUI() {
    win::Trace("\t------CListViewUI");
}

QString CListViewUI::GetClass() const {
    return QStringLiteral("CustomListViewUI");
}

void* CListViewUI::GetInterface(const QString& name) {
    if (name.compare(u"ListView", Qt::CaseInsensitive) == 0)
        return this;
    return CListUI::GetInterface(name);
}

dui::CControlUI* CListViewUI::CreateControl(const QString& className) {
    if (className.compare(u"ListItem", Qt::CaseInsensitive) == 0)
        return new CListItemUI;
    return nullptr;
}

CListItemUI* CListViewUI::Row(int row) const {
    // Null for -1, for an index past the end and for an item of another class.
    return row >= 0 && row < GetCount() ? dynamic_cast<CListItemUI*>(GetItemAt(row)) : nullptr;
}

bool CListViewUI::SelectRow(int row) {
    // With three rows, -1 to 2 are accepted; -1 only clears the highlight. Selecting the current
    // row again takes its look away and gives it back.
    if (row < -1 || row >= GetCount())
        return false;
    if (CListItemUI* previous = Row(selectedRow_))
        previous->SetRowSelected(false);
    selectedRow_ = row;
    if (CListItemUI* current = Row(row))
        current->SetRowSelected(true);
    return true;
}

CListItemUI* CreateNamedListItem(dui::CPaintManagerUI* manager, const QString& name,
                                 const QString& rowName) {
    dui::CDialogBuilder builder;
    auto* row = dynamic_cast<CListItemUI*>(
        builder.Create(QStringLiteral("MacroListItemLayout.xml"), {}, nullptr, manager));
    if (!row)
        return nullptr;
    row->SetItemName(name);
    row->RenameTabControl(rowName, QStringLiteral("edit_btn"));
    row->SetResourceText(false);
    return row;
}

dui::CControlUI* CreateListItemUI() {
    return new CListItemUI;
}

dui::CControlUI* CreateListViewUI() {
    return new CListViewUI;
}

} // namespace velqor
