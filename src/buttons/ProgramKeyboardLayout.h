#pragma once

// The keyboard layout of the session, for the names of captured keys: under X11 the server's
// core keyboard, followed through its changes; elsewhere (Wayland, offscreen) the environment's
// (XKB_DEFAULT_*, else US). UI thread only.

#include "ui/keys/KeyboardLayout.h"

#include <functional>

namespace velqor {

class X11KeyboardLayout;

// Made on first use; a layout that knows no key when no keymap can be had.
const KeyboardLayout& ProgramKeyboardLayout();

// Called after the session's layout changed (the main window relabels the pages); null: none.
void SetProgramKeyboardLayoutHandler(std::function<void()> onChange);

// Tests: another display's layout as the session's (null: the session's own again).
void SetProgramKeyboardLayout(X11KeyboardLayout* layout);

} // namespace velqor
