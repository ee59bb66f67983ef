// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Desktop.h"

namespace platform {
namespace {

Desktop* testDesktop = nullptr;

}  // namespace

Desktop& CurrentDesktop() {
    if (testDesktop) return *testDesktop;
    static std::unique_ptr<Desktop> desktop;
    if (!desktop) desktop = CreateDesktop(ChooseDesktopName(CurrentDesktopEnvironment()));
    return *desktop;
}

void SetDesktopForTesting(Desktop* desktop) {
    testDesktop = desktop;
}

}  // namespace platform
