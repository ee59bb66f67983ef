// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <future>

#include "scan/StringList.h"
#include "settings/TextFile.h"

// The list file: one entry per line, CR LF after every line, nothing else.
//
// The caller keeps one TextEncoding per run, starting as TextEncoding::Utf8: loading sets
// it to the encoding the file was read in, saving writes in it, so a list read with a
// byte-order mark is saved with that mark again. Names whose bytes are not UTF-8 are
// written as those bytes, so a list read back names the same files.

// The list file's name, "Wallpaper.list".
QString ListFileName();
// The program's list file, that name in its settings folder.
QString ListFilePath();

// Replaces the list's entries with the file's lines (through the list's own adding rule).
// Lines end at CR LF, CR or LF; empty lines are empty entries; a NUL ends the text.
// Throws std::runtime_error when the file cannot be read; the list is then unchanged.
void LoadListFile(const QString& filePath, StringList& list, TextEncoding& encoding);

// Replaces the file atomically with the list's entries. Throws std::runtime_error when
// the file cannot be written; the old file then stays.
void SaveListFile(const QString& filePath, const StringList& list, TextEncoding& encoding);

// Reads a list file on a thread of its own from construction on, so that start-up can
// build its window meanwhile. The first Load of that path takes the result, or its
// error, as LoadListFile would have given it; later loads, and loads after Release,
// read the file again.
class ListFilePrefetch {
  public:
    // Reads nothing ahead: every Load reads the file.
    ListFilePrefetch() = default;
    explicit ListFilePrefetch(const QString& filePath);
    void Load(const QString& filePath, StringList& list, TextEncoding& encoding);
    // Drops a result nobody took (a start that scanned instead), so that it does not stay
    // in memory for the whole run.
    void Release();

  private:
    struct Loaded {
        StringList list;
        TextEncoding encoding = TextEncoding::Utf8;
    };

    QString filePath_;
    std::future<Loaded> pending_;
};
