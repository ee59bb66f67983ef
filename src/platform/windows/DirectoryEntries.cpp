// SPDX-License-Identifier: GPL-3.0-or-later
// Names come from the system in UTF-16 and go to the callers in UTF-8.
#include "platform/DirectoryEntries.h"
#include "platform/FolderNames.h"

#include <windows.h>

#include "platform/windows/Wide.h"

namespace platform {
namespace {

bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// The volume's serial number and the folder's file index, through links to their target.
bool IdentifyFolder(const std::wstring& folder, FolderListing& listing) {
    HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    listing.device = info.dwVolumeSerialNumber;
    listing.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return known;
}

}  // namespace

bool ReadFolder(const std::string& nativePath, FolderListing& listing, const FolderWanted& wanted) {
    listing.entries.clear();
    listing.names.clear();
    const std::wstring folder = detail::Wide(nativePath);
    ULARGE_INTEGER available{}, total{}, free{};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, &total, &free) ||
        !IdentifyFolder(folder, listing)) {
        return false;
    }
    // Windows has no file systems made up by the kernel that a folder search could enter.
    if (wanted && !wanted(listing.device, listing.inode)) return false;
    std::wstring pattern = folder;
    if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    // An error part-way keeps the entries delivered before it.
    do {
        if (IsDotOrDotDot(found.cFileName)) continue;
        listing.names += detail::Narrow(found.cFileName);
        listing.names += '\0';
        // A link to a folder carries the folder attribute too.
        listing.entries.push_back({{}, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    PlaceNames(listing);
    return true;
}

}  // namespace platform
