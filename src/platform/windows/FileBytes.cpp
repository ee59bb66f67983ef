// SPDX-License-Identifier: GPL-3.0-or-later
// Files by UTF-16 name; descriptors are the C runtime's, which QFile takes over.
#include "platform/FileBytes.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>

#include "platform/FileReplacement.h"
#include "platform/windows/Wide.h"

namespace platform {
namespace {

constexpr std::string_view kReplacementMark = ".new-";
constexpr std::string_view kLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDecimal = kLetters.substr(0, 10);

std::string Reason(int error) {
    return std::strerror(error);
}

// A process's creation time in 100 ns steps since 1601; with the pid it names one
// process, as a pid alone may have been given to another since. Empty when none runs.
std::string ProcessStart(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return {};
    FILETIME created{}, exited{}, kernel{}, user{};
    DWORD exitCode = 0;
    const bool running = GetProcessTimes(process, &created, &exited, &kernel, &user) &&
                         GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    CloseHandle(process);
    if (!running) return {};
    return std::to_string(ULARGE_INTEGER{{created.dwLowDateTime, created.dwHighDateTime}}.QuadPart);
}

// ".new-<pid>-<start>-<random>": the writer, so that a start-up can tell the file of a save
// a kill cut short from one still being written; random, so that two saves of one
// process never pick one name.
std::wstring ReplacementSuffix() {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    const DWORD pid = GetCurrentProcessId();
    const std::string start = ProcessStart(pid);
    std::string suffix = std::string(kReplacementMark) + std::to_string(pid) + "-" +
                         (start.empty() ? "0" : start) + "-";
    for (int i = 0; i < 6; ++i) suffix += kLetters[letter(generator)];
    return detail::Wide(suffix);
}

bool IsMadeOf(std::string_view text, std::size_t maxSize, std::string_view letters) {
    return !text.empty() && text.size() <= maxSize &&
           text.find_first_not_of(letters) == std::string_view::npos;
}

// Whether the name is a replacement whose writer no longer runs.
bool IsStaleReplacement(std::string_view name) {
    const std::size_t mark = name.rfind(kReplacementMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    std::string_view rest = name.substr(mark + kReplacementMark.size());
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t dash = i < 2 ? rest.find('-') : rest.size();
        if (dash == std::string_view::npos) return false;
        parts[i] = rest.substr(0, dash);
        rest.remove_prefix(std::min(rest.size(), dash + 1));
    }
    if (!IsMadeOf(parts[0], 10, kDecimal) || !IsMadeOf(parts[1], 20, kDecimal) ||
        parts[2].size() != 6 || !IsMadeOf(parts[2], 6, kLetters)) {
        return false;
    }
    return ProcessStart(DWORD(std::stoul(std::string(parts[0])))) != parts[1];
}

// 0 when `file` may be replaced, else the reason it may not: a read-only file stays.
int WriteRefusal(const std::filesystem::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? EACCES : 0;
}

}  // namespace

std::filesystem::path PathOfBytes(const std::string& bytes) {
    return std::filesystem::path(detail::Wide(bytes));
}

// Shared for writing, renaming and deleting as Qt's own files are: a file being read may
// still be renamed or deleted (_wopen would refuse that to everyone).
int OpenFileForReading(const std::filesystem::path& file, std::string& error) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = detail::SystemMessage(GetLastError());
        return -1;
    }
    const int descriptor = _open_osfhandle(intptr_t(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        error = Reason(errno);
        CloseHandle(handle);
    }
    return descriptor;
}

ReplacementFile CreateReplacementFile(const std::filesystem::path& target, std::string& error) {
    ReplacementFile file;
    file.target = target;
    if (const int refusal = WriteRefusal(file.target)) {
        error = Reason(refusal);
        return file;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.path = file.target;
        file.path += ReplacementSuffix();
        file.descriptor =
            _wopen(file.path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
        if (file.descriptor >= 0 || errno != EEXIST) break;
    }
    if (file.descriptor < 0) error = Reason(errno);
    return file;
}

bool CommitReplacementFile(ReplacementFile& file, bool durable, std::string& error) {
    bool done = !durable || _commit(file.descriptor) == 0;
    std::string failure = done ? std::string() : Reason(errno);
    if (_close(file.descriptor) != 0 && done) {
        done = false;
        failure = Reason(errno);
    }
    file.descriptor = -1;
    // It may have been made read-only while the replacement was written.
    if (done && WriteRefusal(file.target) != 0) {
        done = false;
        failure = Reason(EACCES);
    }
    if (done) {
        std::error_code renamed;
        ReplaceFile(file.path, file.target, renamed);
        done = !renamed;
        if (renamed) failure = detail::SystemMessage(DWORD(renamed.value()));
    }
    if (!done) {
        DeleteFileW(file.path.c_str());
        error = failure;
    }
    file.path.clear();
    return done;
}

int RemoveStaleReplacementFiles(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (!IsStaleReplacement(detail::Narrow(entry->path().filename().native()))) continue;
        std::error_code type;
        if (entry->symlink_status(type).type() != std::filesystem::file_type::regular) continue;
        if (DeleteFileW(entry->path().c_str())) ++removed;
    }
    return removed;
}

void DiscardReplacementFile(ReplacementFile& file) {
    if (file.descriptor >= 0) _close(file.descriptor);
    if (!file.path.empty()) DeleteFileW(file.path.c_str());
    file = {};
}

}  // namespace platform
