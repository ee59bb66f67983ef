// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ListFile.h"

#include <QDir>
#include <algorithm>

#include "scan/FileAccess.h"
#include "settings/AppPaths.h"

QString ListFileName() {
    return QStringLiteral("Wallpaper.list");
}

QString ListFilePath() {
    return AppPaths().settingsFolder + ListFileName();
}

void LoadListFile(const QString& filePath, StringList& list, TextEncoding& encoding) {
    // Loaded apart, so that a file that fails half-way leaves the list as it was.
    StringList loaded(list.IsSorted());
    const LineSink intoList{
        [&loaded] { loaded.Clear(); },
        [&loaded](QString&& line) { loaded.Add(QDir::fromNativeSeparators(line)); }};
    loaded.BeginUpdate();
    loaded.Reserve(std::max<qint64>(FileSize(filePath), 0));  // about a byte a character
    const TextEncoding found = ReadFileLines(filePath, true, intoList);
    loaded.EndUpdate();
    list = std::move(loaded);
    encoding = found;
}

void SaveListFile(const QString& filePath, const StringList& list, TextEncoding& encoding) {
    // Entries are kept with "/"; the file has the platform's separators, as the settings
    // file has them, so that lists written on Windows read back the same everywhere.
    const LineWalk lines = [&list](const LineVisit& visit) {
        if (QDir::separator() == u'/') return list.ForEach(visit);
        list.ForEach(
            [&visit](QStringView entry) { visit(QDir::toNativeSeparators(entry.toString())); });
    };
    encoding = ReplaceFileLines(filePath, lines, encoding);
}

ListFilePrefetch::ListFilePrefetch(const QString& filePath) : filePath_(filePath) {
    // Without a file there is nothing to load; the window then scans the folder.
    if (!PathExists(filePath)) return;
    pending_ = std::async(std::launch::async, [filePath] {
        Loaded loaded;
        LoadListFile(filePath, loaded.list, loaded.encoding);
        return loaded;
    });
}

void ListFilePrefetch::Load(const QString& filePath, StringList& list, TextEncoding& encoding) {
    if (!pending_.valid() || filePath != filePath_) {
        LoadListFile(filePath, list, encoding);
        return;
    }
    Loaded loaded = pending_.get();
    // Read unsorted; sorting now gives what loading into the sorted list gives.
    loaded.list.SetSorted(list.IsSorted());
    list = std::move(loaded.list);
    encoding = loaded.encoding;
}

void ListFilePrefetch::Release() {
    if (pending_.valid()) pending_.wait();
    pending_ = {};
}
