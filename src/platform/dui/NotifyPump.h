#pragma once

// CNotifyPump: a message map from notification types (and optionally a control name) to
// handlers, and virtual windows: a page registered under a name receives, through its own
// map, the notifications of the controls whose subtree carries that virtual-window name.

#include "platform/dui/Types.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace velqor::dui {

class CNotifyPump {
public:
    struct MessageMapEntry {
        QString type;
        QString controlName; // empty: any sender
        std::function<void(TNotifyUI&)> handler;
    };

    virtual ~CNotifyPump() = default;

    bool AddVirtualWnd(const QString& name, CNotifyPump* pump);
    bool RemoveVirtualWnd(const QString& name);
    CNotifyPump* GetVirtualWnd(const QString& name) const { return m_virtualWnds.value(name); }

    // A notification naming a registered virtual window goes to that page's map, every
    // other one to this pump's own map.
    void NotifyPump(TNotifyUI& msg);
    // Runs the first entry of the map that matches; false when none does.
    bool LoopDispatch(TNotifyUI& msg);
    virtual const std::vector<MessageMapEntry>& GetMessageMap() const { return m_messageMap; }

protected:
    template <class T>
    void MapNotify(const QString& type, void (T::*handler)(TNotifyUI&)) {
        MapNotify(type, QString(), handler);
    }
    template <class T>
    void MapNotify(const QString& type, const QString& controlName,
                   void (T::*handler)(TNotifyUI&)) {
        T* self = static_cast<T*>(this);
        m_messageMap.push_back(
            {type, controlName, [self, handler](TNotifyUI& m) { (self->*handler)(m); }});
    }

private:
    QHash<QString, CNotifyPump*> m_virtualWnds;
    std::vector<MessageMapEntry> m_messageMap;
};

} // namespace velqor::dui
