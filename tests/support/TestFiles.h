// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace testsupport {

inline void WriteFile(const std::filesystem::path& file, const std::string& content = {}) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// A file's bytes; none for a file that cannot be read, which the comparison then shows.
inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a file that is kept keeps: a replacement would bring a new inode.
struct FileState {
    ino_t inode = 0;
    mode_t mode = 0;
    std::string bytes;
    bool operator==(const FileState&) const = default;
};

inline FileState StateOf(const std::filesystem::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) return {};
    return {status.st_ino, mode_t(status.st_mode & 07777), ReadFile(file)};
}

inline std::ostream& operator<<(std::ostream& out, const FileState& state) {
    return out << "inode " << state.inode << ", mode " << std::oct << state.mode << std::dec
               << ", \"" << state.bytes << "\"";
}

}  // namespace testsupport
