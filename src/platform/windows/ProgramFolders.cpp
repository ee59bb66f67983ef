// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramFolders.h"

#include <shlobj.h>
#include <windows.h>

#include "platform/windows/Wide.h"

namespace platform {
namespace {

// The shell's names for the folders, so that no spelled-out name (which differs by
// language and by installation) is ever compared. A folder the system lacks (the 32-bit
// one on a 32-bit system) is left out.
std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

// Full, long, with "\" and one trailing "\": "c:/PROGRA~1/x" and "C:\Program Files\x\" alike.
std::wstring Canonical(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    wchar_t full[MAX_PATH * 4];
    DWORD length = GetFullPathNameW(path.c_str(), DWORD(std::size(full)), full, nullptr);
    if (length > 0 && length < std::size(full)) path.assign(full, length);
    length = GetLongPathNameW(path.c_str(), full, DWORD(std::size(full)));
    if (length > 0 && length < std::size(full)) path.assign(full, length);
    if (path.empty() || path.back() != L'\\') path += L'\\';
    return path;
}

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& start) {
    return text.size() >= start.size() &&
           CompareStringOrdinal(text.c_str(), int(start.size()), start.c_str(), int(start.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

bool IsSystemProgramFolder(const std::string& folder) {
    const std::wstring canonical = Canonical(detail::Wide(folder));
    for (const GUID* id : {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86,
                           &FOLDERID_ProgramFilesX64, &FOLDERID_Windows}) {
        const std::wstring system = KnownFolder(*id);
        if (!system.empty() && StartsWithIgnoringCase(canonical, Canonical(system))) return true;
    }
    return false;
}

}  // namespace platform
