#include "settings/ListFile.h"

#include <algorithm>

#include "scan/FileAccess.h"

void LoadListFile(const QString& filePath, StringList& list, TextEncoding& encoding) {
    // Loaded apart, so that a file that fails half-way leaves the list as it was.
    StringList loaded(list.IsSorted());
    const LineSink intoList{[&loaded] { loaded.Clear(); },
                            [&loaded](QString&& line) { loaded.Add(line); }};
    loaded.BeginUpdate();
    loaded.Reserve(std::max<qint64>(FileSize(filePath), 0));  // about a byte a character
    const TextEncoding found = ReadFileLines(filePath, true, intoList);
    loaded.EndUpdate();
    list = std::move(loaded);
    encoding = found;
}

void SaveListFile(const QString& filePath, const StringList& list, TextEncoding& encoding) {
    const LineWalk lines = [&list](const LineVisit& visit) { list.ForEach(visit); };
    encoding = ReplaceFileLines(filePath, lines, encoding);
}
