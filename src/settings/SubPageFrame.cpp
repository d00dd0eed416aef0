/*
 * Ties a sub-page's life to the dialog manager and the main window. DoInit builds the skin,
 * registers for notifications if that worked and then looks up the controls; the destructor takes
 * the registration back. Tags, skin paths and control names are all formed from the model's data
 * and one table of suffixes, so several models can share a window. Requests and debounce timers go
 * to the main window under ids derived from the model, and nothing happens without a window.
 */
#include "settings/SubPageFrame.h"

#include "platform/dui/DialogBuilder.h"
#include "platform/dui/ResourceManager.h"
#include "platform/win/Messages.h"

#include <QFileInfo>
#include <array>

namespace velqor {

namespace {

constexpr win::UINT kDebounceMs = 500;

struct KindNames {
    const char* tagSuffix;
    const char* skinSuffix;
};
// Indexed by the value of SubPageKind, so the rows must keep the enum's order. A new kind needs
// its row here and a higher kSubPageKindCount; a missing row would leave null suffixes.
constexpr std::array<KindNames, kSubPageKindCount> kKindNames{{
    {"DPI", "dpipage"},
    {"Keys", "keyspage"},
    {"Light", "lightpage"},
    {"Performance", "performance"},
    {"Macro", "macropage"},
    {"OLED", "oledpage"},
}};

const KindNames& NamesOf(SubPageKind kind) {
    return kKindNames[static_cast<std::size_t>(kind)];
}

} // namespace

// The model is held by reference and must outlive the sub-page.
SubPageUI::SubPageUI(SubPageKind kind, const ModelDescriptor& model)
    : kind_(kind)
    , model_(model) {}

SubPageUI::~SubPageUI() {
    // Otherwise the manager would go on notifying a destroyed object.
    if (m_pManager)
        m_pManager->RemoveNotifier(this);
}

QString SubPageUI::GetClass() const {
    return SubPageTag(kind_, model_) + QStringLiteral("UI");
}

void* SubPageUI::GetInterface(const QString& name) {
    if (name == SubPageTag(kind_, model_))
        return this;
    return CContainerUI::GetInterface(name);
}

// The first arg fills both places of %1, so model 9 with the DPI kind gives
// "MS/MS_9/ms_9_dpipage.xml".
QString SubPageUI::SkinFile() const {
    return QStringLiteral("MS/MS_%1/ms_%1_%2.xml")
        .arg(model_.number)
        .arg(QLatin1String(NamesOf(kind_).skinSuffix));
}

void SubPageUI::DoInit() {
    // A sub-page without its skin file stays empty and deaf, as one whose skin is broken.
    dui::CControlUI* root = nullptr;
    const QString skin = SkinFile();
    if (m_pManager && QFileInfo::exists(dui::CResourceManager::GetInstance().ResolvePath(skin))) {
        dui::CDialogBuilder builder;
        root = builder.Create(skin, {}, nullptr, m_pManager, nullptr);
    }
    if (root) {
        Add(root);
        m_pManager->AddNotifier(this);
    } else {
        RemoveAll();
    }
    // Runs even when nothing was built, so derived pages must accept null for each control.
    FindControls();
}

void SubPageUI::Notify(dui::TNotifyUI& msg) {
    // Every sub-page of every model hears the one window; only the shown one acts.
    if (IsVisible())
        OnNotify(msg);
}

dui::CControlUI* SubPageUI::FindModelControl(const QString& suffix) const {
    if (!m_pManager)
        return nullptr;
    // The prefix is passed with its length, so it need not end in a null character.
    return m_pManager->FindControl(
        QString::fromUtf8(model_.controlPrefix.data(),
                          static_cast<qsizetype>(model_.controlPrefix.size())) +
        suffix);
}

void SubPageUI::PostRequest(DeviceRequest request) const {
    // Posting returns at once and leaves the work to the window's message loop.
    if (mainWindow)
        win::PostMessage(mainWindow, model_.MessageId(page_message::WM_DEVICE_REQUEST), request, 0);
}

void SubPageUI::RestartDebounce(int timerOffset) const {
    if (!mainWindow || timerOffset < 0)
        return;
    // The offset counts within the model's own timers, which keeps equal offsets of two models
    // apart.
    const win::UINT_PTR id = model_.TimerId(timerOffset);
    win::KillTimer(mainWindow, id);
    win::SetTimer(mainWindow, id, kDebounceMs);
}

QString SubPageTag(SubPageKind kind, const ModelDescriptor& model) {
    if (kind == SubPageKind::Oled && !model.hasOledPage)
        return {};
    return QStringLiteral("MS_%1_%2").arg(model.number).arg(QLatin1String(NamesOf(kind).tagSuffix));
}

QString SubPageName(SubPageKind kind, const ModelDescriptor& model) {
    return SubPageTag(kind, model).toLower();
}

} // namespace velqor
