#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How a text file of the program is stored. Utf8 (no byte-order mark) stands in for the
// system's 8-bit code page and is what new files get; Windows1252 is kept for files
// without a mark whose bytes are not valid UTF-8, so that nothing in them is lost.
enum class TextEncoding { Utf8, Utf8WithMark, Utf16LE, Utf16BE, Windows1252 };

struct DecodedLines {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Utf8;
};

struct EncodedText {
    QByteArray bytes;
    // Windows1252 falls back to Utf8 when the text does not fit into it or its bytes
    // would be read back as UTF-8; the caller keeps this for later saves.
    TextEncoding encoding = TextEncoding::Utf8;
};

// The encoding by byte-order mark: EF BB BF, FF FE and FE FF (the mark is not part of the
// text); without a mark, valid UTF-8 is UTF-8 and anything else is Windows-1252. Lines end
// at CR LF, a lone CR or a lone LF; a last line without an end counts, and a text ending
// in a line end has no empty line after it. With stopAtNul a NUL ends the text.
DecodedLines DecodeLines(const QByteArray& bytes, bool stopAtNul);

// The byte-order mark of the encoding, then every line followed by CR LF.
EncodedText EncodeLines(const QStringList& lines, TextEncoding encoding);

// The whole file; throws std::runtime_error with the user's text when it cannot be read.
QByteArray ReadWholeFile(const QString& filePath);

// Replaces the file at once (QSaveFile): a crash or a full disk leaves the old file.
// Throws std::runtime_error with the user's text on failure.
void ReplaceFile(const QString& filePath, const QByteArray& bytes);
