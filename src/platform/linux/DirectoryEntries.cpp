// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DirectoryEntries.h"
#include "platform/FolderNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

class DirHandle {
  public:
    explicit DirHandle(DIR* dir) : dir_(dir) {}
    ~DirHandle() {
        if (dir_) closedir(dir_);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DIR* get() const { return dir_; }

  private:
    DIR* dir_;
};

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// d_type spares a stat call for plain files and folders; links and file systems that
// do not fill d_type need one, and stat follows the link to what it names.
bool EntryIsFolder(int dirFd, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat target {};
    return fstatat(dirFd, entry.d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

}  // namespace

bool ReadFolder(const std::string& nativePath, FolderListing& listing) {
    listing.entries.clear();
    listing.names.clear();
    const int fd = open(nativePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DirHandle dir(fdopendir(fd));
    if (!dir.get()) {
        close(fd);
        return false;
    }
    struct statvfs volume {};
    struct stat self {};
    if (fstatvfs(fd, &volume) != 0 || fstat(fd, &self) != 0) return false;
    listing.device = self.st_dev;
    listing.inode = self.st_ino;

    // A read error part-way keeps the entries delivered before it, as an enumeration
    // that stops early would.
    while (const dirent* entry = readdir(dir.get())) {
        if (IsDotOrDotDot(entry->d_name)) continue;
        listing.names.append(entry->d_name, std::strlen(entry->d_name) + 1);  // with its NUL
        listing.entries.push_back({{}, EntryIsFolder(fd, *entry)});
    }
    PlaceNames(listing);
    return true;
}

}  // namespace platform
