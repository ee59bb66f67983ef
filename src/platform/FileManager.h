// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>

namespace platform {

// Asks the desktop's file manager to open the file's folder with the file selected.
// unavailable runs, at once or later from the event loop, when no file manager took the
// request.
void ShowFileInFileManager(const std::filesystem::path& file, std::function<void()> unavailable);

}  // namespace platform
