#include "settings/ListFile.h"

void LoadListFile(const QString& filePath, StringList& list, TextEncoding& encoding) {
    // Loaded apart, so that a file that fails half-way leaves the list as it was.
    StringList loaded(list.IsSorted());
    const LineSink intoList{[&loaded] { loaded.Clear(); },
                            [&loaded](QString&& line) { loaded.Add(line); }};
    loaded.BeginUpdate();
    const TextEncoding found = ReadFileLines(filePath, true, intoList);
    loaded.EndUpdate();
    list = std::move(loaded);
    encoding = found;
}

void SaveListFile(const QString& filePath, const StringList& list, TextEncoding& encoding) {
    encoding = ReplaceFileLines(filePath, list.Items(), encoding);
}
