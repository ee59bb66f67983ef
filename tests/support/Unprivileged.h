// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace testsupport {

constexpr uid_t kNobody = 65534;

// Permission bits do not stop root. Runs check where they bind: as root in a forked
// child that has dropped to "nobody", otherwise right here. check returns an empty text
// on success, else what went wrong. std::nullopt: privileges could not be dropped.
inline std::optional<std::string> RunUnprivileged(const std::function<std::string()>& check) {
    if (geteuid() != 0) return check();
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const bool dropped =
            setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
        const std::string failure = dropped ? check() : std::string();
        if (!failure.empty() && write(channel[1], failure.data(), failure.size()) < 0) _exit(3);
        _exit(dropped ? 0 : 2);
    }
    close(channel[1]);
    std::string failure;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the unprivileged check crashed";
    if (WEXITSTATUS(status) == 2) return std::nullopt;
    return failure;
}

}  // namespace testsupport
