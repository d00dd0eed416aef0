// The programs bound to the current profile, and the foreground watcher that switches to the
// profile of the program in the foreground.

#include "link/DeviceLink.h"
#include "pages/PageHost.h"
#include "platform/dui/ResourceManager.h"
#include "platform/win/ForegroundProgram.h"
#include "ui/controls/ListView.h"
#include "ui/image/ProgramIcon.h"
#include "ui/popups/FileDialogs.h"
#include "ui/popups/MsgWnd.h"

#include <QFileInfo>

namespace velqor {

namespace {

constexpr int kIconSize = 24;
const QString kEmptyAppIcon = QStringLiteral("skins/profile_exe_bg.png");
// A program whose desktop entry and icon theme show no icon.
const QString kGenericProgramIcon = QStringLiteral("icons/program.svg");
// Where the picker of a program opens.
const QString kProgramsFolder = QStringLiteral("/usr/bin");

// The file name of a program path, "/" or "\\" separated.
QString ProgramFileName(const QString& path) {
    // lastIndexOf gives -1 when a separator is absent, so a bare name is returned whole. For
    // "/usr/bin/foo" the larger index is 8 and mid(9) yields "foo"; a path that ends in a
    // separator yields an empty name.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

// Whether a bound program is the foreground process: by the file name of the path as chosen or
// of the file it leads to, against the executable and the script an interpreter or a wrapper
// runs (as named and resolved). Names are compared without regard to case.
bool IsForeground(const QString& bound, const QString& resolvedName,
                  const win::ForegroundProcess& process) {
    const QString chosenName = ProgramFileName(bound);
    // A bound path that ends in a separator has no file name and matches no process.
    if (chosenName.isEmpty())
        return false;
    // Up to three names can stand for the process: its executable, the script as named, and the
    // script with its links resolved.
    QStringList running{ProgramFileName(process.executable)};
    if (!process.script.isEmpty()) {
        running << ProgramFileName(process.script)
                << ProgramFileName(QFileInfo(process.script).canonicalFilePath());
    }
    for (const QString& name : running) {
        // canonicalFilePath is empty for a file that does not exist, and resolvedName can be empty
        // for the same reason. Without this test two empty names would compare equal and bind the
        // profile to an unrelated process.
        if (name.isEmpty())
            continue;
        if (name.compare(chosenName, Qt::CaseInsensitive) == 0 ||
            name.compare(resolvedName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Tolerates a null control, since a skin may lack any of the slot controls.
void SetVisible(dui::CControlUI* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

} // namespace

// Draws one slot. An empty path restores the placeholder and flips the slot's buttons to "add";
// with a path the buttons are left alone, and RefreshAppSlots and AddAppSlot set them themselves.
void PageHost::SetAppSlotIcon(const QString& path, int slot) {
    const auto k = static_cast<std::size_t>(slot);
    dui::CControlUI* row = appRows_[k];
    if (path.isEmpty()) {
        if (row) {
            row->SetBkImage(kEmptyAppIcon);
            row->SetToolTip(QString());
        }
        SetVisible(appAdd_[k], true);
        SetVisible(appClear_[k], false);
        return;
    }
    // Tested only here because the buttons of an empty slot are updated even when the row itself
    // is missing.
    if (!row)
        return;
    const ProgramLook look = LookUpProgram(path, kIconSize);
    row->SetToolTip(look.name + QLatin1Char('\n') + path);
    if (look.icon.isNull()) {
        row->SetBkImage(kGenericProgramIcon);
    } else {
        // Images are registered through static calls, so the name carries the model's prefix and
        // the slot to keep the icons apart. The previous image of that name is removed before the
        // new one is added.
        const QString name =
            ModelText(model_.controlPrefix) + QStringLiteral("preview_icon_%1").arg(slot);
        dui::CPaintManagerUI::RemoveImage(name);
        dui::CPaintManagerUI::AddImage(name, look.icon);
        row->SetBkImage(name);
    }
    // The row may already carry this image name from the slot's earlier program, so the repaint is
    // asked for explicitly.
    row->Invalidate();
}

// Shows the filled rows plus one empty row to add to: with slots 0 and 1 bound, firstEmpty is 2
// and rows 0 to 2 are visible. When no slot is empty, or there is no current profile, firstEmpty
// keeps its start value and every row shows.
void PageHost::ShowAppSlots() {
    int firstEmpty = kProgramSlots - 1;
    if (link_) {
        const auto s = link_->Session().Lock();
        if (const ProfileRecord* current = s->Current()) {
            for (int k = 0; k < kProgramSlots; ++k) {
                if (current->AppPath(static_cast<std::size_t>(k)).empty()) {
                    firstEmpty = k;
                    break;
                }
            }
        }
    }
    for (int k = 0; k < kProgramSlots; ++k)
        SetVisible(appRows_[static_cast<std::size_t>(k)], k <= firstEmpty);
}

// Looks through all profiles, not just the current one, because the watcher may have to switch to
// any of them.
bool PageHost::HasBoundPrograms() const {
    if (!link_)
        return false;
    const auto s = link_->Session().Lock();
    for (const auto& profile : s->profiles) {
        for (std::size_t k = 0; k < kAppSlotCount; ++k) {
            if (!profile->AppPath(k).empty())
                return true;
        }
    }
    return false;
}

// Goes on checking while autoSwitched_ is set, even after the last binding is removed, so that
// CheckForegroundApp can still go back to profile 0. Otherwise the timer stops, and
// foregroundWatchIdle_ lets WatchForegroundIfBound start it again.
void PageHost::WatchForegroundTick() {
    if (autoSwitched_ || HasBoundPrograms()) {
        CheckForegroundApp();
        return;
    }
    win::KillTimer(mainWindow, model_.TimerId(page_timer::TIMER_FOREGROUND_WATCH));
    foregroundWatchIdle_ = true;
}

// Does nothing unless WatchForegroundTick has stopped the timer, so a running watch is not started
// twice. Call it after any change that may have added a binding.
void PageHost::WatchForegroundIfBound() {
    if (!foregroundWatchIdle_ || !link_ || !HasBoundPrograms())
        return;
    foregroundWatchIdle_ = false;
    link_->WatchForeground();
}

// Copies the paths under the session lock and touches the controls after letting it go;
// ShowAppSlots and WatchForegroundIfBound take the lock again themselves. With no current profile
// the paths stay empty and each slot shows its placeholder.
void PageHost::RefreshAppSlots() {
    std::array<QString, kAppSlotCount> paths;
    if (link_) {
        const auto s = link_->Session().Lock();
        if (const ProfileRecord* current = s->Current()) {
            for (std::size_t k = 0; k < paths.size(); ++k)
                paths[k] = RecordText(current->AppPath(k));
        }
    }
    // The page has kProgramSlots rows and the record kAppSlotCount paths; paths is indexed by
    // both, so the first count must not exceed the second.
    for (int k = 0; k < kProgramSlots; ++k) {
        const auto i = static_cast<std::size_t>(k);
        SetAppSlotIcon(paths[i], k);
        SetVisible(appClear_[i], !paths[i].isEmpty());
        SetVisible(appAdd_[i], paths[i].isEmpty());
    }
    ShowAppSlots();
    WatchForegroundIfBound();
}

// Returns whether the click belonged to a slot. Buttons the skin lacks are null here, and OnClick
// has already turned away a null sender, so they cannot match.
bool PageHost::OnAppSlotClick(dui::CControlUI* sender) {
    for (int k = 0; k < kProgramSlots; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (sender == appAdd_[i]) {
            AddAppSlot(k);
            return true;
        }
        if (sender == appClear_[i]) {
            ClearAppSlot(k);
            return true;
        }
    }
    return false;
}

void PageHost::AddAppSlot(int slot) {
    if (!link_)
        return;
    // Profile 0 is the one CheckForegroundApp falls back to, so it takes no programs. The user is
    // offered a new profile instead, and this click binds nothing.
    if (CurrentIndex() == 0) {
        if (ShowMsgWnd(mainWindow, QStringLiteral("default_profile_text")))
            AddProfile();
        return;
    }
    // Programs on this desktop carry no extension: any file may be chosen.
    const QString path = ChooseFile(
        {false,
         dui::CResourceManager::GetInstance().GetText(QStringLiteral("programs_filter_text")),
         QStringLiteral("*"),
         {},
         kProgramsFolder});
    if (!path.isEmpty()) {
        // The file dialog ran without the lock, so the current profile is looked up afresh here.
        // If SetAppPath refuses the path, the buttons, the icon and the file stay as they were.
        bool bound = false;
        {
            const auto s = link_->Session().Lock();
            if (ProfileRecord* current = s->Current())
                bound = current->SetAppPath(static_cast<std::size_t>(slot), path.toStdU16String());
        }
        if (bound) {
            // Called only to fill the cache, so that the next foreground check need not resolve
            // this path on disk.
            ResolvedProgramName(path);
            const auto k = static_cast<std::size_t>(slot);
            SetVisible(appAdd_[k], false);
            SetVisible(appClear_[k], true);
            SetAppSlotIcon(path, slot);
            Save();
            WatchForegroundIfBound();
        }
    }
    ShowAppSlots();
}

// Closes the gap that the cleared program leaves, since ShowAppSlots shows rows only up to the
// first empty slot. With four slots A, B, C, D, clearing slot 1 gives A, C, D and an empty one.
void PageHost::ClearAppSlot(int slot) {
    if (!link_)
        return;
    std::array<QString, kAppSlotCount> paths;
    {
        const auto s = link_->Session().Lock();
        ProfileRecord* current = s->Current();
        if (!current)
            return;
        // Each path is copied into a string of its own before the record is written; k + 1 stops
        // at the last slot.
        for (auto k = static_cast<std::size_t>(slot); k + 1 < paths.size(); ++k)
            current->SetAppPath(k, std::u16string(current->AppPath(k + 1)));
        // After the shift the last path would stand in two slots, so the last one is emptied.
        current->SetAppPath(paths.size() - 1, {});
        for (std::size_t k = 0; k < paths.size(); ++k)
            paths[k] = RecordText(current->AppPath(k));
    }
    for (int k = 0; k < kProgramSlots; ++k)
        SetAppSlotIcon(paths[static_cast<std::size_t>(k)], k);
    ShowAppSlots();
    Save();
}

// Resolves links once per path and keeps the answer, because the watcher asks on every check. A
// bound link "/usr/bin/a" to "/opt/b" yields "b"; a missing file yields an empty name, which is
// cached too.
const QString& PageHost::ResolvedProgramName(const QString& path) {
    auto found = resolvedPrograms_.find(path);
    if (found == resolvedPrograms_.end())
        found =
            resolvedPrograms_.insert(path, ProgramFileName(QFileInfo(path).canonicalFilePath()));
    return *found;
}

void PageHost::CheckForegroundApp() {
    if (!link_)
        return;
    const std::optional<win::ForegroundProcess> foreground =
        win::CurrentForegroundProgram().Process();
    // An unknown foreground process is not taken as "no bound program", so the profile stays as it
    // is.
    if (!foreground)
        return;
    // The bindings are copied so that the file lookups and the profile switch below run without
    // the session lock.
    std::vector<std::array<QString, kAppSlotCount>> bindings;
    int current = 0;
    {
        const auto s = link_->Session().Lock();
        current = static_cast<int>(s->currentIndex);
        for (const auto& profile : s->profiles) {
            auto& paths = bindings.emplace_back();
            for (std::size_t k = 0; k < kAppSlotCount; ++k)
                paths[k] = RecordText(profile->AppPath(k));
        }
    }
    // The first profile in list order wins when several bind the same program; the match < 0
    // condition ends the outer loop after the inner break.
    int match = -1;
    for (std::size_t i = 0; i < bindings.size() && match < 0; ++i) {
        for (const QString& bound : bindings[i]) {
            if (!bound.isEmpty() && IsForeground(bound, ResolvedProgramName(bound), *foreground)) {
                match = static_cast<int>(i);
                break;
            }
        }
    }
    if (match >= 0) {
        // Set even when the matching profile is already current, so that leaving the program later
        // still leads back to profile 0.
        autoSwitched_ = true;
        if (match != current) {
            if (listProfile_)
                listProfile_->SelectItem(match, false, false);
            // SelectProfile is called directly, not by way of OnItemSelect, which treats a
            // selection as the user's own and clears autoSwitched_.
            SelectProfile(match);
        }
        return;
    }
    // Goes back only from a profile this watcher chose. A choice by hand has cleared autoSwitched_
    // and therefore stays. Clearing it here keeps later checks from forcing profile 0 again.
    if (autoSwitched_ && current != 0) {
        if (listProfile_)
            listProfile_->SelectItem(0, false, false);
        SelectProfile(0);
        autoSwitched_ = false;
    }
}

} // namespace velqor
