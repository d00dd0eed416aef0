/*
 * Gives the tests a window whose notices can be compared as plain values. Open creates it and runs
 * the pending events; Notify appends to seen, except for the ignored types, and passes the message
 * on to the base class either way. Find and Get reach controls by name.
 */
#pragma once

// A window built from a skin given as text, which records every notification it receives.

#include "platform/dui/Control.h"
#include "platform/dui/Window.h"

#include <QCoreApplication>
#include <QString>
#include <ostream>
#include <vector>

// Kept in the global namespace, where QString lives, so that gtest finds it by argument lookup.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velqor::dui::test {

struct Seen {
    QString type;
    QString sender;
    WPARAM wParam;
    bool operator==(const Seen& o) const {
        return type == o.type && sender == o.sender && wParam == o.wParam;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "(" << s.type.toStdString() << ", " << s.sender.toStdString() << ", " << s.wParam
              << ")";
}

class SkinWindow : public WindowImplBase {
public:
    explicit SkinWindow(QString skin,
                        QStringList ignored = {"mouseenter", "mouseleave", "showvalue"})
        : m_skin(std::move(skin))
        , m_ignored(std::move(ignored)) {}

    HWND Open(int cx = 400, int cy = 300) {
        const HWND h = Create(nullptr, QStringLiteral("test"), UI_WNDSTYLE_FRAME, 0, 0, 0, cx, cy);
        QCoreApplication::processEvents();
        return h;
    }

    void Notify(TNotifyUI& msg) override {
        // A notice without a sender is stored with an empty name.
        if (!m_ignored.contains(msg.sType))
            seen.push_back(
                {msg.sType, msg.pSender ? msg.pSender->GetName() : QString(), msg.wParam});
        WindowImplBase::Notify(msg);
    }

    CControlUI* Find(const QString& name) { return m_pm.FindControl(name); }
    template <class T>
    T* Get(const QString& name) {
        // Null when the control is of another type, as well as when none was found.
        return dynamic_cast<T*>(m_pm.FindControl(name));
    }

    std::vector<Seen> seen;

protected:
    QString GetSkinFile() const override { return m_skin; }

private:
    QString m_skin;
    QStringList m_ignored;
};

} // namespace velqor::dui::test
