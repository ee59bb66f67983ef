// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ShellFolders.h"

#include <shlobj.h>
#include <windows.h>

#include <stdexcept>

#include "platform/windows/Wide.h"

namespace platform {
namespace {

// Without its trailing separator, unless it is a drive's root ("C:/").
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 3 && path.back() == '/') path.pop_back();
    return path;
}

std::string FromSystem(const wchar_t* path) {
    return WithoutTrailingSlash(detail::ForwardSlashes(detail::Narrow(path)));
}

}  // namespace

std::string SpecialFolderPath(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return FromSystem(path);
}

std::string TempFolderPath() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(DWORD(std::size(path)), path);
    const DWORD attributes = length ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (length == 0 || length > MAX_PATH || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw std::runtime_error("Der Ordner für temporäre Dateien \"" + detail::Narrow(path) +
                                 "\" ist nicht nutzbar.");
    }
    return FromSystem(path);
}

std::string ProgramFilePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return detail::ForwardSlashes(detail::Narrow(path));
        }
        path.resize(path.size() * 2);
    }
}

std::string ComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = DWORD(std::size(name));
    if (!GetComputerNameW(name, &length)) return {};
    return detail::Narrow(std::wstring_view(name, length));
}

}  // namespace platform
