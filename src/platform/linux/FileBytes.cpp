#include "platform/FileBytes.h"
#include "platform/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace platform {
namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// Random, so that two processes saving the same file at once never pick one name.
std::string ReplacementSuffix() {
    thread_local std::mt19937 generator{std::random_device{}()};
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<int> digit(0, sizeof(kDigits) - 2);
    std::string suffix = ".new-";
    for (int i = 0; i < 8; ++i) suffix += kDigits[digit(generator)];
    return suffix;
}

// The target's own permissions; a new file gets 0666 less the umask, as open applies it.
mode_t ReplacementMode(const std::filesystem::path& target, bool& keepTargetMode) {
    struct stat existing {};
    keepTargetMode = stat(target.c_str(), &existing) == 0;
    return keepTargetMode ? (existing.st_mode & 07777) : 0666;
}

std::filesystem::path FollowLinks(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_symlink(file, error)) return file;
    const std::filesystem::path target = std::filesystem::canonical(file, error);
    return error ? file : target;
}

}  // namespace

int OpenFileForReading(const std::filesystem::path& file, std::string& error) {
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) error = Reason(errno);
    return descriptor;
}

ReplacementFile CreateReplacementFile(const std::filesystem::path& target, std::string& error) {
    ReplacementFile file;
    file.target = FollowLinks(target);
    bool keepTargetMode = false;
    const mode_t mode = ReplacementMode(file.target, keepTargetMode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.path = file.target;
        file.path += ReplacementSuffix();
        file.descriptor =
            open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (file.descriptor >= 0 || errno != EEXIST) break;
    }
    if (file.descriptor < 0) {
        error = Reason(errno);
        return file;
    }
    // open masks the mode with the umask; an existing file's mode is kept as it was.
    if (keepTargetMode) fchmod(file.descriptor, mode);
    return file;
}

bool CommitReplacementFile(ReplacementFile& file, bool durable, std::string& error) {
    // As QSaveFile: the content and its size reach the disk before the name changes.
    bool done = !durable || fdatasync(file.descriptor) == 0;
    int failure = done ? 0 : errno;
    if (close(file.descriptor) != 0 && done) {
        done = false;
        failure = errno;
    }
    file.descriptor = -1;
    if (done) {
        std::error_code renamed;
        ReplaceFile(file.path, file.target, renamed);
        done = !renamed;
        failure = renamed.value();
    }
    if (!done) {
        unlink(file.path.c_str());
        error = Reason(failure);
    }
    file.path.clear();
    return done;
}

void DiscardReplacementFile(ReplacementFile& file) {
    if (file.descriptor >= 0) close(file.descriptor);
    if (!file.path.empty()) unlink(file.path.c_str());
    file = {};
}

}  // namespace platform
