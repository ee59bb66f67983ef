#include "settings/ListFile.h"

void LoadListFile(const QString& filePath, StringList& list, TextEncoding& encoding) {
    const DecodedLines decoded = DecodeLines(ReadWholeFile(filePath), true);
    list.BeginUpdate();
    list.Clear();
    for (const QString& line : decoded.lines) list.Add(line);
    list.EndUpdate();
    encoding = decoded.encoding;
}

void SaveListFile(const QString& filePath, const StringList& list, TextEncoding& encoding) {
    const EncodedText encoded = EncodeLines(list.Items(), encoding);
    ReplaceFile(filePath, encoded.bytes);
    encoding = encoded.encoding;
}
