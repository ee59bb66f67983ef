// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "scan/FileName.h"

namespace fuzz {

// A file of this process's own in the temporary folder, rewritten for every input.
inline QString ScratchFile(const char* name) {
    const char* folder = std::getenv("TMPDIR");
    return QString::fromUtf8(folder && *folder ? folder : "/tmp") +
           QStringLiteral("/mk-fuzz-%1-%2").arg(getpid()).arg(QString::fromUtf8(name));
}

inline void WriteScratch(const QString& file, const std::uint8_t* data, size_t size) {
    std::ofstream stream(EncodeFileName(file).toStdString(), std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadScratch(const QString& file) {
    std::ifstream stream(EncodeFileName(file).toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// A property the input broke: abort, so that libFuzzer keeps the input as a crash.
inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace fuzz
