/*
 * Keeps at most one Print key grab in a file-level pointer; a grab whose install fails is
 * discarded, and RemoveHook always reports success.
 */
#include "shell/UnitHookUnit.h"

#include "platform/PrintKeyGrab.h"

#include <memory>

namespace {
// Empty when no hook is installed.
std::unique_ptr<PrintKeyGrab> HookHandle;
} // namespace

bool InstallHook() {
    if (HookHandle) return false;
    auto grab = std::make_unique<PrintKeyGrab>();
    if (!grab->install()) return false;
    HookHandle = std::move(grab);
    return true;
}

bool RemoveHook() {
    HookHandle.reset();
    return !HookHandle;
}
