// The page's profile list: rows, add, copy, rename, delete, export, import, select and reset.

#include "link/DeviceLink.h"
#include "link/DeviceRequest.h"
#include "model/ProfileDefaults.h"
#include "model/ProfileExchange.h"
#include "model/Text.h"
#include "pages/PageHost.h"
#include "pages/ProfileNameDialog.h"
#include "ui/controls/ListView.h"
#include "ui/popups/FileDialogs.h"
#include "ui/popups/MsgWnd.h"

namespace velqor {

namespace {

// Longest name stored by add, rename and copy, in UTF-16 units. Add and rename cut the typed text
// to it, and copy gives it to MakeUniqueName as the limit.
constexpr std::size_t kNameLength = kProfileNameUnits - 1;

// Only saving passes a default extension; opening leaves it empty.
FileDialogRequest ProfileFileRequest(bool save) {
    return {save,
            QStringLiteral("Profile File"),
            QStringLiteral("*.pro *.PRO"),
            save ? QStringLiteral("pro") : QString(),
            {}};
}

} // namespace

// Control name of the row at an index: index 2 of model 9 gives "ms_9_btn_profile_item_2". The
// number must equal the row's position, so DeleteProfile renames the rows behind a removed one.
QString PageHost::RowName(int index) const {
    return ModelText(model_.controlPrefix) + QStringLiteral("btn_profile_item_") +
           QString::number(index);
}

// A snapshot, since the lock ends with the statement. Zero means the first profile and also a page
// without a link.
int PageHost::CurrentIndex() {
    return link_ ? static_cast<int>(link_->Session().Lock()->currentIndex) : 0;
}

int PageHost::ProfileCount() {
    return link_ ? static_cast<int>(link_->Session().Lock()->profiles.size()) : 0;
}

// The caller owns the copy and can use it without the session's lock. Without a link, or for an
// index outside the list, the result is null.
std::unique_ptr<ProfileRecord> PageHost::ProfileCopy(int index) {
    if (!link_)
        return nullptr;
    const auto s = link_->Session().Lock();
    if (index < 0 || static_cast<std::size_t>(index) >= s->profiles.size())
        return nullptr;
    return std::make_unique<ProfileRecord>(*s->profiles[static_cast<std::size_t>(index)]);
}

// The check locks the session for one candidate at a time, so the lock is not held while the
// dialog is open. It uses link_ unchecked, so callers test link_ first.
QString PageHost::AskName(const QString& titleKey) {
    return AskProfileName(model_, mainWindow, titleKey, [this](std::u16string_view candidate) {
        return ProfileNameExists(link_->Session().Lock()->profiles, candidate);
    });
}

// Before the page is built there is no list control, and the profile exists only as a record.
void PageHost::AddProfileListItem(const QString& name, int index) {
    if (!listProfile_)
        return;
    if (CListItemUI* row = CreateNamedListItem(paintManager, name, RowName(index)))
        listProfile_->Add(row);
}

// The name is read first because the record is moved into the list. The lock ends before the row
// is added, as SelectProfile takes it again. With three profiles present, the new one gets index 3
// and becomes current.
void PageHost::AppendProfile(std::unique_ptr<ProfileRecord> record) {
    const QString name = RecordText(record->Name());
    int index = 0;
    {
        const auto s = link_->Session().Lock();
        s->profiles.push_back(std::move(record));
        index = static_cast<int>(s->profiles.size()) - 1;
    }
    AddProfileListItem(name, index);
    SelectRowAndProfile(index);
}

// A choice made through the list's operations ends the automatically switched state, so the flag
// is cleared after the selection.
void PageHost::SelectRowAndProfile(int index) {
    if (listProfile_)
        listProfile_->SelectItem(index, false, false);
    SelectProfile(index);
    autoSwitched_ = false;
}

void PageHost::AddProfile() {
    if (!link_)
        return;
    const QString name = AskName(QStringLiteral("profile_name_1_text"));
    if (name.isEmpty())
        return;
    auto record = std::make_unique<ProfileRecord>(model_);
    ResetProfile(*record, model_);
    record->SetName(name.left(kNameLength).toStdU16String());
    AppendProfile(std::move(record));
}

void PageHost::CopyProfile() {
    if (!link_)
        return;
    std::unique_ptr<ProfileRecord> copy;
    {
        const auto s = link_->Session().Lock();
        const ProfileRecord* current = s->Current();
        if (!current)
            return;
        copy = std::make_unique<ProfileRecord>(*current);
        // The name check reads the list through the lock already held here instead of taking it a
        // second time.
        copy->SetName(
            MakeUniqueName(current->Name(), kNameLength, [&s](std::u16string_view candidate) {
                return ProfileNameExists(s->profiles, candidate);
            }));
    }
    AppendProfile(std::move(copy));
}

void PageHost::RenameProfile() {
    if (!link_)
        return;
    const QString name = AskName(QStringLiteral("profile_name_2_text"));
    if (name.isEmpty())
        return;
    // The index is taken under the same lock as the renamed record, so the row updated below
    // belongs to that record.
    int index = 0;
    {
        const auto s = link_->Session().Lock();
        ProfileRecord* current = s->Current();
        if (!current)
            return;
        current->SetName(name.left(kNameLength).toStdU16String());
        index = static_cast<int>(s->currentIndex);
    }
    if (auto* row =
            listProfile_ ? dynamic_cast<CListItemUI*>(listProfile_->GetItemAt(index)) : nullptr) {
        row->SetItemName(name.left(kNameLength));
        listProfile_->Invalidate();
    }
    // A new name is only saved; no apply request goes to the device thread.
    Save();
}

// The first profile is refused, so deletion never empties the list.
void PageHost::DeleteProfile() {
    if (!link_)
        return;
    const int index = CurrentIndex();
    const int oldCount = ProfileCount();
    if (index == 0) {
        ShowMsgWnd(mainWindow, QStringLiteral("first_profile_text"));
        return;
    }
    if (!ShowMsgWnd(mainWindow, QStringLiteral("delete_profile_text")))
        return;
    // The following profile moves into the gap and becomes current; behind the last one, the
    // previous is taken. Of four profiles, deleting index 1 selects 1 and deleting index 3 selects
    // 2.
    const int next = index < oldCount - 1 ? index : index - 1;
    {
        const auto s = link_->Session().Lock();
        const auto at = static_cast<std::size_t>(index);
        // The index was read before the question was shown, so it is checked again under the lock.
        if (at >= s->profiles.size())
            return;
        // Moving the pointer keeps the record at its address, so pointers to it stay valid after
        // the erase.
        retired_.push_back(std::move(s->profiles[at]));
        s->profiles.erase(s->profiles.begin() + index);
        s->currentIndex = static_cast<std::size_t>(next);
    }
    if (listProfile_) {
        // Rows are renamed while they still stand at their old positions, so the removal comes
        // last. Deleting index 1 of four renames rows 2 and 3 to 1 and 2, then removes the row at
        // 1.
        for (int c = index + 1; c < oldCount; ++c) {
            if (auto* row = dynamic_cast<CListItemUI*>(listProfile_->GetItemAt(c)))
                row->RenameTabControl(RowName(c - 1), RowName(c));
        }
        listProfile_->RemoveAt(index);
    }
    SelectRowAndProfile(next);
}

// The common path of every change of the current profile. An index outside the list changes
// nothing. The session and the file header take the new index under one lock, and the full write
// is requested there too, before the apply request is posted.
void PageHost::SelectProfile(int index) {
    if (!link_)
        return;
    {
        const auto s = link_->Session().Lock();
        if (index < 0 || static_cast<std::size_t>(index) >= s->profiles.size())
            return;
        s->currentIndex = static_cast<std::size_t>(index);
        header_.SetCurrentIndex(index);
        s->apply.fullWrite = true;
    }
    if (listProfile_)
        listProfile_->SelectRow(index);
    // The sub-pages get the new record before the refresh.
    HandRecordToSubPages();
    RefreshFromProfile();
    RefreshAppSlots();
    BuildIfCountingDown();
    PostRequest(REQ_APPLY);
}

void PageHost::ExportProfile() {
    const QString path = ChooseFile(ProfileFileRequest(true));
    if (path.isEmpty())
        return;
    // Read after the file dialog closes, so the profile current at that moment is exported. The
    // file is written from a copy, without holding the lock.
    const int index = CurrentIndex();
    if (const std::unique_ptr<ProfileRecord> record = ProfileCopy(index))
        velqor::ExportProfile(std::filesystem::path(path.toStdString()), *record);
}

void PageHost::ImportProfile() {
    if (!link_)
        return;
    const QString path = ChooseFile(ProfileFileRequest(false));
    if (path.isEmpty())
        return;
    std::unique_ptr<ProfileRecord> record =
        ReadProfileFile(std::filesystem::path(path.toStdString()), model_);
    if (!record) {
        ShowMsgWnd(mainWindow, QStringLiteral("profile_import_refused_text"));
        return;
    }
    // The temporary lock lasts to the end of the statement, so the list stays locked during the
    // whole call.
    MakeImportedNameUnique(*record, link_->Session().Lock()->profiles);
    // The file's macro buttons keep their macros: each becomes a record of this library, filed
    // under the empty directory that the button now names, so that the buttons stay bound.
    if (RecreateBoundMacros(*record, model_, macros_) != 0)
        SaveMacroData(model_, dataFolder_, macros_);
    AppendProfile(std::move(record));
    link_->Session().Lock()->apply.fullWrite = true;
    PostRequest(REQ_APPLY);
}

// The command panel closes even if the question is then declined. The record is refilled in place,
// so its index and row stay as they are.
void PageHost::ResetCurrentProfile() {
    if (keysPage_)
        keysPage_->CloseCommandPanel();
    if (!link_ || !ShowMsgWnd(mainWindow, QStringLiteral("restore_text")))
        return;
    {
        const auto s = link_->Session().Lock();
        if (ProfileRecord* current = s->Current())
            ResetProfile(*current, model_);
        s->apply.fullWrite = true;
    }
    RefreshFromProfile();
    RefreshAppSlots();
    PostRequest(REQ_APPLY);
}

} // namespace velqor
