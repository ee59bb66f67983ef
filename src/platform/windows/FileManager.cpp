// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileManager.h"

#include <shlobj.h>
#include <windows.h>

namespace platform {

void ShowFileInFileManager(const std::filesystem::path& file, std::function<void()> unavailable) {
    // The shell parses only backslashes.
    const std::filesystem::path native = std::filesystem::path(file).make_preferred();
    PIDLIST_ABSOLUTE item = nullptr;
    if (FAILED(SHParseDisplayName(native.c_str(), nullptr, &item, 0, nullptr))) {
        unavailable();
        return;
    }
    const HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    CoTaskMemFree(item);
    if (FAILED(shown)) unavailable();
}

}  // namespace platform
