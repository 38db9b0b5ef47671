#pragma once
// The desktop-wide Print key hook held while the main window exists.

// True when this call put the hook in place; false when one was already there or none could be had.
bool InstallHook();
// True when no hook remains.
bool RemoveHook();
