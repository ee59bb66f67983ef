// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DirectoryEntries.h"
#include "platform/FolderNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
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

// Types missing from <linux/magic.h>.
constexpr unsigned long kConfigFsMagic = 0x62656570;
constexpr unsigned long kMqueueMagic = 0x19800202;
constexpr unsigned long kFuseCtlMagic = 0x65735543;
constexpr unsigned long kRpcPipeFsMagic = 0x67596969;
constexpr unsigned long kNfsdMagic = 0x6e667364;

// devtmpfs is missing: it reports itself as tmpfs, which also holds users' files (/tmp,
// /dev/shm). /dev's links into /proc end there.
bool IsKernelFileSystem(const struct statfs& volume) {
    static constexpr unsigned long kTypes[] = {
        PROC_SUPER_MAGIC,   SYSFS_MAGIC,    CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,
        DEVPTS_SUPER_MAGIC, DEBUGFS_MAGIC,  TRACEFS_MAGIC,      SECURITYFS_MAGIC,
        SELINUX_MAGIC,      SMACK_MAGIC,    PSTOREFS_MAGIC,     BPF_FS_MAGIC,
        EFIVARFS_MAGIC,     BINFMTFS_MAGIC, NSFS_MAGIC,         USBDEVICE_SUPER_MAGIC,
        DEVMEM_MAGIC,       kConfigFsMagic, kMqueueMagic,       kFuseCtlMagic,
        kRpcPipeFsMagic,    kNfsdMagic};
    const auto type = static_cast<unsigned long>(volume.f_type);
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

}  // namespace

bool ReadFolder(const std::string& nativePath, FolderListing& listing, const FolderWanted& wanted) {
    listing.entries.clear();
    listing.names.clear();
    // Asked by path, so that a folder of the kernel's is never opened.
    struct statfs volume {};
    if (statfs(nativePath.c_str(), &volume) != 0 || IsKernelFileSystem(volume)) return false;
    const int fd = open(nativePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DirHandle dir(fdopendir(fd));
    if (!dir.get()) {
        close(fd);
        return false;
    }
    struct stat self {};
    if (fstat(fd, &self) != 0) return false;
    listing.device = self.st_dev;
    listing.inode = self.st_ino;
    if (wanted && !wanted(listing.device, listing.inode)) return false;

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
