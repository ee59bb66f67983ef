// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileBytes.h"
#include "platform/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>

namespace platform {
namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

constexpr std::string_view kReplacementMark = ".new-";
constexpr std::string_view kLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDecimal = kLetters.substr(0, 10);
constexpr std::string_view kHex = kLetters.substr(0, 16);

// The start of a process in clock ticks after boot, from /proc/<pid>/stat; empty when
// there is no such process. With the pid it names one process of a boot: a pid alone
// may have been given to another process since.
std::string ProcessStart(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    std::getline(stat, text);
    // The command name in parentheses may hold spaces and ')': the fields follow the last.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int number = 3; number <= 22; ++number) {
        if (!(fields >> field)) return {};
    }
    return field;
}

// Eight hex digits of the boot id: a start time counts from the boot it belongs to.
const std::string& BootTag() {
    static const std::string tag = [] {
        std::ifstream file("/proc/sys/kernel/random/boot_id");
        std::string id;
        std::getline(file, id);
        std::string digits;
        for (const char c : id) {
            if (kHex.find(c) != std::string_view::npos && digits.size() < 8) digits += c;
        }
        return digits.empty() ? std::string("0") : digits;
    }();
    return tag;
}

// ".new-<pid>-<start>-<boot>-<random>": the writer, so that a start-up can tell the file
// of a save a kill cut short from one still being written; random, so that two saves of
// one process never pick one name.
std::string ReplacementSuffix() {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    const std::string pid = std::to_string(getpid());
    const std::string start = ProcessStart(pid);
    std::string suffix = std::string(kReplacementMark) + pid + "-" + (start.empty() ? "0" : start) +
                         "-" + BootTag() + "-";
    for (int i = 0; i < 6; ++i) suffix += kLetters[letter(generator)];
    return suffix;
}

struct Writer {
    std::string pid;
    std::string start;
    std::string boot;
};

bool IsMadeOf(std::string_view text, std::size_t maxSize, std::string_view letters) {
    return !text.empty() && text.size() <= maxSize &&
           text.find_first_not_of(letters) == std::string_view::npos;
}

// The writer a replacement file's name carries; none for any other name.
std::optional<Writer> WriterOf(std::string_view name) {
    const std::size_t mark = name.rfind(kReplacementMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    std::string_view rest = name.substr(mark + kReplacementMark.size());
    std::string_view parts[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t dash = i < 3 ? rest.find('-') : rest.size();
        if (dash == std::string_view::npos) return std::nullopt;
        parts[i] = rest.substr(0, dash);
        rest.remove_prefix(std::min(rest.size(), dash + 1));
    }
    if (!IsMadeOf(parts[0], 10, kDecimal) || !IsMadeOf(parts[1], 20, kDecimal) ||
        !IsMadeOf(parts[2], 8, kHex) || parts[3].size() != 6 || !IsMadeOf(parts[3], 6, kLetters)) {
        return std::nullopt;
    }
    return Writer{std::string(parts[0]), std::string(parts[1]), std::string(parts[2])};
}

bool IsRunning(const Writer& writer) {
    return writer.boot == BootTag() && ProcessStart(writer.pid) == writer.start;
}

// 0 when `file` may be replaced, else the reason it may not. access() lets root write
// anything, so the owner's write bit decides first: a file made read-only stays.
int WriteRefusal(const std::filesystem::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return 0;
    if ((status.st_mode & S_IWUSR) == 0) return EACCES;
    if (faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) return 0;
    return errno;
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

std::filesystem::path PathOfBytes(const std::string& bytes) {
    return std::filesystem::path(bytes);
}

int OpenFileForReading(const std::filesystem::path& file, std::string& error) {
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) error = Reason(errno);
    return descriptor;
}

ReplacementFile CreateReplacementFile(const std::filesystem::path& target, std::string& error) {
    ReplacementFile file;
    file.target = FollowLinks(target);
    if (const int refusal = WriteRefusal(file.target)) {
        error = Reason(refusal);
        return file;
    }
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
    // It may have been made read-only while the replacement was written.
    if (done && (failure = WriteRefusal(file.target)) != 0) done = false;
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

int RemoveStaleReplacementFiles(const std::filesystem::path& folder) {
    // Without /proc no writer could be told to be running: remove nothing then.
    if (ProcessStart(std::to_string(getpid())).empty()) return 0;
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::optional<Writer> writer = WriterOf(entry->path().filename().native());
        if (!writer || IsRunning(*writer)) continue;
        std::error_code type;
        if (entry->symlink_status(type).type() != std::filesystem::file_type::regular) continue;
        if (unlink(entry->path().c_str()) == 0) ++removed;
    }
    return removed;
}

void DiscardReplacementFile(ReplacementFile& file) {
    if (file.descriptor >= 0) close(file.descriptor);
    if (!file.path.empty()) unlink(file.path.c_str());
    file = {};
}

}  // namespace platform
