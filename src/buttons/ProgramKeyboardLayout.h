#pragma once

// The keyboard layout of the session, for the names of captured keys.

#include "ui/keys/KeyboardLayout.h"

namespace velqor {

// Compiled once, on first use; a layout that knows no key when the keymap cannot be compiled.
const KeyboardLayout& ProgramKeyboardLayout();

} // namespace velqor
