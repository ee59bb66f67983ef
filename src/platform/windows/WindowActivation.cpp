// SPDX-License-Identifier: GPL-3.0-or-later
// Windows grants the foreground to a thread that shares input with the foreground one.
#include "platform/WindowActivation.h"

#include <windows.h>

namespace platform {

bool ActivateWindow(std::uintptr_t nativeWindowId) {
    HWND window = reinterpret_cast<HWND>(nativeWindowId);
    if (!window || !IsWindow(window)) return false;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    if (GetForegroundWindow() == window) return true;
    const DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const DWORD ownThread = GetWindowThreadProcessId(window, nullptr);
    const bool attached = AttachThreadInput(ownThread, foregroundThread, TRUE);
    BringWindowToTop(window);
    SetForegroundWindow(window);
    if (attached) AttachThreadInput(ownThread, foregroundThread, FALSE);
    return GetForegroundWindow() == window;
}

}  // namespace platform
