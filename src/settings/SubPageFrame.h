#pragma once

// The frame of every sub-page of a device page: a container that the main window's skin makes
// from its tag ("MS_<n>_DPI", …), that builds its own skin file into itself when it is
// initialised, hears the window's notifications only while it is shown, edits the page's
// current profile in place and asks the device thread to send by posting a request to the
// main window. Slider moves reach the mouse through a 500 ms debounce timer of the page.

#include "link/DeviceRequest.h"
#include "link/DeviceSession.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"
#include "platform/dui/Container.h"

#include <QString>

namespace velqor {

enum class SubPageKind { Dpi, Keys, Light, Performance, Macro, Oled };
inline constexpr int kSubPageKindCount = 6;

class SubPageUI : public dui::CContainerUI, public dui::INotifyUI {
public:
    SubPageUI(SubPageKind kind, const ModelDescriptor& model);
    ~SubPageUI() override;

    // "MS_<n>_DPIUI" and so on.
    QString GetClass() const override;
    // The sub-page for its skin tag ("MS_<n>_DPI"), compared exactly.
    void* GetInterface(const QString& name) override;
    // Builds the sub-page's skin file into itself and finds its controls.
    void DoInit() override;
    // Passes a notification on to OnNotify while the sub-page is shown.
    void Notify(dui::TNotifyUI& msg) final;

    SubPageKind Kind() const { return kind_; }
    const ModelDescriptor& Model() const { return model_; }
    // "MS/MS_<n>/ms_<n>_dpipage.xml" and so on, relative to the resource folder.
    QString SkinFile() const;

    // Shows the values of the current profile (after a language change among others).
    virtual void RefreshFromProfile() {}
    // Writes the sub-page's defaults into the profile, shows and sends them (the page's restore
    // button); nothing where the sub-page has none.
    virtual void RestoreDefaults() {}

    win::HWND mainWindow = nullptr;
    // The page's current profile, handed over by the page whenever another becomes current.
    ProfileRecord* profile = nullptr;
    // The page's session, whose lock guards the profile against the device thread (null: none).
    DeviceSession* session = nullptr;

protected:
    // Looks up the controls the sub-page uses, after its skin is built (or failed to build).
    virtual void FindControls() {}
    virtual void OnNotify(dui::TNotifyUI& /*msg*/) {}

    // The control "ms_<n>_<suffix>" of the window, or null.
    template <class T = dui::CControlUI>
    T* FindNamed(const QString& suffix) const {
        return dynamic_cast<T*>(FindModelControl(suffix));
    }
    // Calls f with the current profile while the session's lock is held; false without a
    // profile. f touches no control, since a control's notification may come back here.
    template <class F>
    bool WithProfile(F&& f) {
        if (!profile)
            return false;
        if (!session) {
            f(*profile);
            return true;
        }
        const auto locked = session->Lock();
        f(*profile);
        return true;
    }
    // Asks the device thread, through the page, to send what the request names.
    void PostRequest(DeviceRequest request) const;
    // Restarts the page's debounce timer at the offset of its timer block (-1: none).
    void RestartDebounce(int timerOffset) const;

private:
    dui::CControlUI* FindModelControl(const QString& suffix) const;

    SubPageKind kind_;
    const ModelDescriptor& model_;
};

// The skin tag of a kind for a model ("MS_9_DPI"); empty when the model has no such sub-page.
QString SubPageTag(SubPageKind kind, const ModelDescriptor& model);
// The sub-page's control name in the page's skin ("ms_9_dpi").
QString SubPageName(SubPageKind kind, const ModelDescriptor& model);

} // namespace velqor
