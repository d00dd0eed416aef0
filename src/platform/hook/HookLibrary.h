#pragma once

// The hook library: one keyboard and one mouse hook for the process, reached through a
// HookTable. The hooks see the input that reaches the program's own windows.

#include "platform/hook/HookMessages.h"
#include "platform/hook/HookTable.h"
#include "platform/hook/KeyEventVirtualKey.h"

namespace velqor::hook {

// Makes the hooks on the calling (UI) thread of the running QGuiApplication and fills all seven
// entries. There is no library file that could be missing, so it always succeeds. While loaded,
// a second call only fills the table.
bool LoadHookLibrary(HookTable& table, ScanCodeToVirtualKey layout);

// Removes both hooks. Entries left in a table then do nothing.
void FreeHookLibrary();

} // namespace velqor::hook
