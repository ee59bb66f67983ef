// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/ChannelFolder.h"

#include "platform/Translation.h"

#include <QString>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace platform {
namespace {

// Opens path as a folder only the user may enter: a real folder (no link), owned by the
// user, closed to group and others. The descriptor pins the folder, so that nobody can
// swap it for another between this check and the use. -1 otherwise.
int OpenPrivateFolder(const std::string& path) {
    const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && fstat(fd, &info) == 0 && info.st_uid == getuid() && (info.st_mode & 077) == 0)
        return fd;
    if (fd >= 0) close(fd);
    return -1;
}

std::string HomeFolder() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// $XDG_STATE_HOME/motivkarussell, default ~/.local/state/motivkarussell; empty without
// a home folder.
std::string StateFolder() {
    const char* state = getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/motivkarussell";
    const std::string home = HomeFolder();
    return home.empty() ? home : home + "/.local/state/motivkarussell";
}

}  // namespace

ChannelFolder OpenChannelFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        // Qt creates a missing runtime folder later on; made here already, it is the place
        // for the copies started before and after that alike.
        mkdir(runtime, 0700);
        if (const int fd = OpenPrivateFolder(runtime); fd >= 0) return {runtime, fd, false};
    }
    const std::string state = StateFolder();
    if (state.empty()) {
        throw std::runtime_error(TranslatedEarly(
            "InstanceChannel", "Es gibt weder XDG_RUNTIME_DIR noch einen Benutzerordner"));
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(state).parent_path(), ignored);
    if (mkdir(state.c_str(), 0700) != 0 && errno != EEXIST) {
        const std::string reason = QString::fromLocal8Bit(std::strerror(errno)).toStdString();
        throw std::runtime_error(WithArguments(
            TranslatedEarly("InstanceChannel", "Der Ordner %1 kann nicht angelegt werden (%2)"),
            {state, reason}));
    }
    const int fd = OpenPrivateFolder(state);
    if (fd < 0) {
        throw std::runtime_error(WithArguments(TranslatedEarly("InstanceChannel",
                                                               "%1 ist kein Ordner, der allein "
                                                               "dem Benutzer gehört und für "
                                                               "andere verschlossen ist"),
                                               {state}));
    }
    return {state, fd, true};
}

}  // namespace platform
