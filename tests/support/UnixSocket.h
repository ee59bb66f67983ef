// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

// Connects to the Unix-domain socket at path, also when the path is longer than a socket
// address holds (reached through the open folder then); -1 when that fails. flags go to
// socket(), e.g. SOCK_NONBLOCK.
inline int ConnectUnixSocket(const std::filesystem::path& path, int flags = 0) {
    const int folder = open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::string address =
        "/proc/self/fd/" + std::to_string(folder) + "/" + path.filename().string();
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    std::strncpy(target.sun_path, address.c_str(), sizeof target.sun_path - 1);
    if (folder < 0 || connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        close(fd);
        fd = -1;
    }
    if (folder >= 0) close(folder);
    return fd;
}

}  // namespace testsupport
