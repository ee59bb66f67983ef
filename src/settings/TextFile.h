// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// How a text file of the program is stored. Utf8 (no byte-order mark) is the system's
// 8-bit code page and is what new files get: UTF-8 on Linux, the ANSI code page on Windows
// (where a character the code page lacks is written as the system's best fit, or "?"). In UTF-8
// files a byte that is not part of valid UTF-8 is kept as a file name keeps it (DecodeFileName) and
// written back as that byte, so that a path names the same file after a round trip and nothing is
// lost.
enum class TextEncoding { Utf8, Utf8WithMark, Utf16LE, Utf16BE };

// Receives the lines of a text in order. start() comes before the first line (also for a
// text without lines) and again when the lines come anew in another encoding.
struct LineSink {
    std::function<void()> start;
    std::function<void(QString&&)> addLine;
};

// Reads the file and hands its lines to the sink; returns the file's encoding. The
// encoding is chosen by byte-order mark: EF BB BF, FF FE and FE FF (the mark is not part
// of the text); without a mark, the 8-bit code page.
// Lines end at CR LF, a lone CR or a lone LF; a last line without an end counts, and a
// text ending in a line end has no empty line after it. With stopAtNul a NUL ends the
// text. Throws std::runtime_error with the user's text when the file cannot be read.
TextEncoding ReadFileLines(const QString& filePath, bool stopAtNul, const LineSink& sink);

// Replaces the file at once (SaveFile: a crash or a full disk leaves the old file) with
// the encoding's byte-order mark and every line followed by CR LF. Returns the encoding
// written. Throws std::runtime_error with the user's text on failure.
TextEncoding ReplaceFileLines(const QString& filePath, const QStringList& lines,
                              TextEncoding encoding);

// Calls visit with every line of a text in order; a text may be walked more than once.
using LineVisit = std::function<void(QStringView line)>;
using LineWalk = std::function<void(const LineVisit& visit)>;

// As above, for lines that are not kept as a QStringList.
TextEncoding ReplaceFileLines(const QString& filePath, const LineWalk& lines,
                              TextEncoding encoding);
