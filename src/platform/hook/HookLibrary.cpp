#include "platform/hook/HookLibrary.h"

#include "platform/hook/InputHook.h"

#include <QCoreApplication>
#include <QPointer>
#include <utility>

namespace velqor::hook {
namespace {

// Owned by the application, so it cannot outlive it.
QPointer<InputHook> loadedHook;

void installmousehook(win::HWND window) {
    if (loadedHook) {
        loadedHook->InstallMouseHook(window);
    }
}

void removemousehook() {
    if (loadedHook) {
        loadedHook->RemoveMouseHook();
    }
}

void enablemousehook(int enable) {
    if (loadedHook) {
        loadedHook->EnableMouseHook(enable != 0);
    }
}

void installhook(win::HWND window) {
    if (loadedHook) {
        loadedHook->InstallKeyboardHook(window);
    }
}

void removehook() {
    if (loadedHook) {
        loadedHook->RemoveKeyboardHook();
    }
}

void enablehook(int enable) {
    if (loadedHook) {
        loadedHook->EnableKeyboardHook(enable != 0);
    }
}

void mousewheelenable(int enable) {
    if (loadedHook) {
        loadedHook->EnableWheel(enable != 0);
    }
}

} // namespace

bool LoadHookLibrary(HookTable& table, ScanCodeToVirtualKey layout) {
    if (!loadedHook) {
        loadedHook = new InputHook(std::move(layout), QCoreApplication::instance());
    }
    table = {installmousehook, removemousehook, enablemousehook, installhook,
             removehook,       enablehook,      mousewheelenable};
    return true;
}

void FreeHookLibrary() {
    delete loadedHook;
}

} // namespace velqor::hook
