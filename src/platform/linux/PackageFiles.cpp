// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PackageFiles.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace platform {
namespace {

fs::path PackageLists() {
    const char* admin = std::getenv("DPKG_ADMINDIR");
    return fs::path(admin && *admin ? admin : "/var/lib/dpkg") / "info";
}

// Reads the whole file into `content`; false when it cannot be read.
bool ReadInto(const fs::path& file, std::string& content) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    content.resize(ok ? static_cast<size_t>(info.st_size) : 0);
    size_t done = 0;
    while (ok && done < content.size()) {
        const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ::close(fd);
    content.resize(done);
    return ok;
}

// A list holds one path per line; `prefix` is "<folder>/". memmem, not a search for the
// newline that starts every line, keeps the scan of all lists in the few milliseconds a
// start can spare.
bool ListNamesAnEntryIn(std::string_view list, std::string_view prefix) {
    const char* const end = list.data() + list.size();
    for (const char* at = list.data(); at < end;) {
        const void* found =
            ::memmem(at, static_cast<size_t>(end - at), prefix.data(), prefix.size());
        if (!found) return false;
        const char* const start = static_cast<const char*>(found);
        const char* const name = start + prefix.size();
        const char* lineEnd =
            static_cast<const char*>(::memchr(name, '\n', static_cast<size_t>(end - name)));
        if (!lineEnd) lineEnd = end;
        const bool wholeLine = start == list.data() || start[-1] == '\n';
        if (wholeLine && lineEnd > name &&
            !::memchr(name, '/', static_cast<size_t>(lineEnd - name)))
            return true;
        at = start + 1;
    }
    return false;
}

// Package managers make their folders as root; a folder an ordinary user owns is theirs,
// and its start need not pay for reading every package's list.
bool OwnedByTheOrdinaryUserRunning(const std::string& folder) {
    struct stat info {};
    const uid_t user = ::geteuid();
    return user != 0 && ::stat(folder.c_str(), &info) == 0 && info.st_uid == user;
}

}  // namespace

bool FolderHoldsPackageFiles(const std::string& folder) {
    if (OwnedByTheOrdinaryUserRunning(folder)) return false;
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/') prefix.push_back('/');
    std::error_code error;
    std::string list;
    for (const fs::directory_entry& entry : fs::directory_iterator(PackageLists(), error)) {
        if (entry.path().extension() != ".list") continue;
        if (ReadInto(entry.path(), list) && ListNamesAnEntryIn(list, prefix)) return true;
    }
    return false;
}

}  // namespace platform
