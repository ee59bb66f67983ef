// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

// File names on Linux are bytes; most are UTF-8, but not all. These two convert without
// loss: valid UTF-8 decodes as QFile::decodeName would, and every byte that is not part
// of a valid sequence becomes the lone surrogate U+DC00 + byte, which EncodeFileName
// turns back into that byte. Qt's own conversion replaces such bytes with U+FFFD, so a
// path that carries them opens only through EncodeFileName.
QString DecodeFileName(std::string_view bytes);
// Appends DecodeFileName(bytes) to text.
void AppendFileName(QString& text, std::string_view bytes);
QByteArray EncodeFileName(QStringView text);
// Whether the text holds a byte that DecodeFileName could not decode.
bool HoldsEscapedBytes(QStringView text);

// The file-name part of a path: the text after its last "/"; the whole text without one.
QString FileNamePart(QStringView path);
// The folder part of a path: the text up to and including its last "/"; empty without one.
QString FolderPart(QStringView path);
// The path with the extension of its file-name part replaced (from its last "."); a name
// without one gets ext appended.
QString ChangeFileExt(QStringView path, QStringView ext);
