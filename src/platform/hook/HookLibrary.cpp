#include "platform/hook/HookLibrary.h"

#include "platform/hook/InputHook.h"

#include <QCoreApplication>
#include <QPointer>
#include <utility>

namespace velqor::hook {
namespace {

// Owned by the application, so it cannot outlive it.
QPointer<InputHook> loadedHook;

// An entry of the table: the loaded hook's member with the entry's arguments; nothing once freed.
template <auto member, typename... Args>
void Entry(Args... args) {
    if (loadedHook) {
        (loadedHook.data()->*member)(args...);
    }
}

} // namespace

bool LoadHookLibrary(HookTable& table, ScanCodeToVirtualKey layout) {
    if (!loadedHook) {
        loadedHook = new InputHook(std::move(layout), QCoreApplication::instance());
    }
    table.installmousehook = Entry<&InputHook::InstallMouseHook, win::HWND>;
    table.removemousehook = Entry<&InputHook::RemoveMouseHook>;
    table.enablemousehook = Entry<&InputHook::EnableMouseHook, int>;
    table.installhook = Entry<&InputHook::InstallKeyboardHook, win::HWND>;
    table.removehook = Entry<&InputHook::RemoveKeyboardHook>;
    table.enablehook = Entry<&InputHook::EnableKeyboardHook, int>;
    table.mousewheelenable = Entry<&InputHook::EnableWheel, int>;
    return true;
}

void FreeHookLibrary() {
    delete loadedHook;
}

} // namespace velqor::hook
