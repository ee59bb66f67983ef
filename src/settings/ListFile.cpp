#include "settings/ListFile.h"

void LoadListFile(const QString& filePath, StringList& list, TextEncoding& encoding) {
    const DecodedText decoded = DecodeText(ReadWholeFile(filePath));
    const QStringList lines = SplitLines(decoded.text, true);
    list.BeginUpdate();
    list.Clear();
    for (const QString& line : lines) list.Add(line);
    list.EndUpdate();
    encoding = decoded.encoding;
}

void SaveListFile(const QString& filePath, const StringList& list, TextEncoding& encoding) {
    const QStringList& items = list.Items();
    qsizetype length = 0;
    for (const QString& item : items) length += item.size() + 2;
    QString text;
    text.reserve(length);
    for (const QString& item : items) {
        text += item;
        text += QLatin1StringView("\r\n");
    }
    const EncodedText encoded = EncodeText(text, encoding);
    ReplaceFile(filePath, encoded.bytes);
    encoding = encoded.encoding;
}
