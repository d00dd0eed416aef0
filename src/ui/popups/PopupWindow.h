#pragma once

// The shell's small windows: a skin file, a window class name and one end-of-life rule.
// A window made on the heap (deleteOnClose 1) frees itself when its window ends; before that
// it runs its end callback, so that whoever holds a pointer to it can drop it however the
// window ended.

#include "platform/dui/Window.h"

#include <functional>

namespace velqor {

class PopupWindow : public dui::WindowImplBase {
public:
    PopupWindow(QString className, QString skinFile, bool deleteOnClose);

    void SetEndCallback(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }
    // Esc clicks this button of the window (its Cancel), when it is shown.
    void SetEscapeButton(QString name) { escapeButton_ = std::move(name); }
    bool OnEscape() override;

    int deleteOnClose;

protected:
    QString GetWindowClassName() const override { return className_; }
    QString GetSkinFile() const override { return skinFile_; }
    void OnFinalMessage(dui::HWND window) override;

    // Moves the window to the bottom-right of the primary screen's work area.
    void PlaceAtWorkAreaCorner(int width, int height);
    template <class T>
    T* Find(const QString& name) {
        return dynamic_cast<T*>(m_pm.FindControl(name));
    }

private:
    QString className_;
    QString skinFile_;
    std::function<void()> onEnd_;
    QString escapeButton_;
};

// Keeps a popup in its owner's pointer until its window ends, however it ends.
template <class Popup>
void HoldUntilEnd(Popup*& holder, Popup* popup) {
    holder = popup;
    popup->SetEndCallback([&holder, popup] {
        if (holder == popup)
            holder = nullptr;
    });
}

// Shows a control's text as the language text of a key.
void SetTextKey(dui::CControlUI* control, const QString& key);

} // namespace velqor
