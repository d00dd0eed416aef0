/*
 * Routes a notification to a handler: NotifyPump picks the registered page or this pump, and
 * LoopDispatch runs the first matching map entry there.
 */
#include "platform/dui/NotifyPump.h"

#include "platform/dui/Control.h"

namespace velqor::dui {

bool CNotifyPump::AddVirtualWnd(const QString& name, CNotifyPump* pump) {
    if (name.isEmpty() || !pump || m_virtualWnds.contains(name))
        return false;
    // Only the raw pointer is kept, so a page must be removed before it is destroyed.
    m_virtualWnds.insert(name, pump);
    return true;
}

bool CNotifyPump::RemoveVirtualWnd(const QString& name) {
    return m_virtualWnds.remove(name) > 0;
}

void CNotifyPump::NotifyPump(TNotifyUI& msg) {
    if (!msg.sVirtualWnd.isEmpty()) {
        if (CNotifyPump* page = m_virtualWnds.value(msg.sVirtualWnd)) {
            page->LoopDispatch(msg);
            return;
        }
    }
    LoopDispatch(msg);
}

bool CNotifyPump::LoopDispatch(TNotifyUI& msg) {
    for (const MessageMapEntry& entry : GetMessageMap()) {
        if (entry.type != msg.sType)
            continue;
        // A notification without a sender can match only entries whose controlName is empty.
        if (!entry.controlName.isEmpty() &&
            (!msg.pSender || msg.pSender->GetName() != entry.controlName))
            continue;
        entry.handler(msg);
        return true;
    }
    return false;
}

} // namespace velqor::dui
