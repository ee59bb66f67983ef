// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/CodePage.h"
#include "scan/FileAccess.h"
#include "scan/FileName.h"

namespace {

const char* const kCannotRead =
    QT_TRANSLATE_NOOP("TextFile", "Die Datei \"%1\" kann nicht gelesen werden. %2");
const char* const kCannotWrite =
    QT_TRANSLATE_NOOP("TextFile", "Die Datei \"%1\" kann nicht geschrieben werden. %2");

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF", 3);
constexpr QByteArrayView kUtf16LEMark("\xFF\xFE", 2);
constexpr QByteArrayView kUtf16BEMark("\xFE\xFF", 2);

std::runtime_error FileError(const char* what, const QString& filePath, const QString& reason) {
    return std::runtime_error(QCoreApplication::translate("TextFile", what)
                                  .arg(QDir::toNativeSeparators(filePath), reason)
                                  .toStdString());
}

const char* FindByte(const char* from, const char* to, char ch) {
    const void* found = std::memchr(from, ch, static_cast<std::size_t>(to - from));
    return found != nullptr ? static_cast<const char*>(found) : to;
}

// Reads the file from its current position in blocks that stay in the cache and calls
// onLine with every line; a line that spans blocks is gathered in a carry buffer. Each
// stretch of a block is searched once for LF and once for CR, so a text with only one
// kind of line end is still split in linear time.
template <typename OnLine>
void ForEachByteLine(QFile& file, const QString& filePath, bool stopAtNul, OnLine onLine) {
    constexpr qsizetype kBlockSize = 64 * 1024;
    QByteArray block(kBlockSize, Qt::Uninitialized);
    QByteArray carry;
    bool lfMayFollow = false;  // the previous block ended with a CR
    bool textEnded = false;
    while (!textEnded) {
        const qint64 size = file.read(block.data(), block.size());
        if (size < 0) throw FileError(kCannotRead, filePath, file.errorString());
        if (size == 0) break;
        const char* p = block.constData();
        const char* end = p + size;
        if (stopAtNul) {
            end = FindByte(p, end, '\0');
            textEnded = end != p + size;
        }
        if (lfMayFollow && p != end && *p == '\n') ++p;
        lfMayFollow = false;
        const char* nextLf = nullptr;
        while (p != end) {
            if (nextLf == nullptr || nextLf < p) nextLf = FindByte(p, end, '\n');
            const char* lineEnd = FindByte(p, nextLf, '\r');
            if (lineEnd == end) {
                carry.append(p, end - p);
                break;
            }
            if (carry.isEmpty()) {
                onLine(QByteArrayView(p, lineEnd - p));
            } else {
                carry.append(p, lineEnd - p);
                onLine(QByteArrayView(carry));
                carry.clear();
            }
            p = lineEnd + 1;
            if (*lineEnd == '\r') {
                if (p == end) lfMayFollow = true;
                if (p != end && *p == '\n') ++p;
            }
        }
    }
    if (!carry.isEmpty()) onLine(QByteArrayView(carry));
}

// UTF-16 files are rare and small enough to be decoded whole.
void ForEachUtf16Line(QFile& file, const QString& filePath, bool stopAtNul,
                      QStringConverter::Encoding encoding, const LineSink& sink) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(file.readAll());
    if (file.error() != QFileDevice::NoError)
        throw FileError(kCannotRead, filePath, file.errorString());
    const QStringView whole =
        stopAtNul ? QStringView(text).left(text.indexOf(QChar(0))) : QStringView(text);
    qsizetype p = 0;
    while (p < whole.size()) {
        qsizetype lineEnd = p;
        while (lineEnd < whole.size() && whole[lineEnd] != u'\r' && whole[lineEnd] != u'\n') {
            ++lineEnd;
        }
        sink.addLine(whole.sliced(p, lineEnd - p).toString());
        p = lineEnd + 1;
        if (lineEnd < whole.size() && whole[lineEnd] == u'\r' && p < whole.size() &&
            whole[p] == u'\n') {
            ++p;
        }
    }
}

// Lines that are not UTF-8 keep their bytes as file names do (DecodeFileName): the texts
// are mostly paths, and a path must name the same file when it is read back.
QString DecodeUtf8Line(QStringDecoder& utf8, QByteArrayView line) {
    QString text = utf8.decode(line);
    if (!utf8.hasError()) return text;
    utf8.resetState();
    return DecodeFileName(std::string_view(line.data(), static_cast<size_t>(line.size())));
}

// A byte-order mark selects the encoding and is skipped; without one the file is UTF-8.
// The messages name filePath: a file opened from its descriptor has no name of its own.
TextEncoding ReadOpenFile(QFile& file, const QString& filePath, bool stopAtNul,
                          const LineSink& sink) {
    const QByteArray head = file.read(kUtf8Mark.size());
    sink.start();
    const std::pair<QByteArrayView, QStringConverter::Encoding> utf16[] = {
        {kUtf16LEMark, QStringConverter::Utf16LE}, {kUtf16BEMark, QStringConverter::Utf16BE}};
    for (const auto& [mark, encoding] : utf16) {
        if (!head.startsWith(mark)) continue;
        file.seek(mark.size());
        ForEachUtf16Line(file, filePath, stopAtNul, encoding, sink);
        return encoding == QStringConverter::Utf16LE ? TextEncoding::Utf16LE
                                                     : TextEncoding::Utf16BE;
    }
    const bool marked = head.startsWith(kUtf8Mark);
    file.seek(marked ? kUtf8Mark.size() : 0);
    if (!marked && !platform::EightBitTextIsUtf8()) {
        QStringDecoder codePage(QStringConverter::System, QStringConverter::Flag::Stateless);
        ForEachByteLine(file, filePath, stopAtNul,
                        [&](QByteArrayView line) { sink.addLine(codePage.decode(line)); });
        return TextEncoding::Utf8;
    }
    // Each line is decoded on its own, so a U+FEFF that starts one is text, not a mark.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    ForEachByteLine(file, filePath, stopAtNul,
                    [&](QByteArrayView line) { sink.addLine(DecodeUtf8Line(utf8, line)); });
    return marked ? TextEncoding::Utf8WithMark : TextEncoding::Utf8;
}

void Commit(SaveFile& file, const QString& filePath, bool written) {
    if (!written || !file.commit()) throw FileError(kCannotWrite, filePath, file.errorString());
}

// In UTF-8 the escaped bytes of a file name go out as the bytes they stand for; UTF-16
// carries the escapes as they are.
char* AppendLine(QStringEncoder& encoder, char* out, QStringView line, bool keepNameBytes) {
    if (!keepNameBytes || !HoldsEscapedBytes(line)) return encoder.appendToBuffer(out, line);
    const QByteArray bytes = EncodeFileName(line);
    return std::copy(bytes.begin(), bytes.end(), out);
}

// Encodes through a buffer of modest size: no copy of the whole file in memory.
void ReplaceFileEncoded(const QString& filePath, const LineWalk& lines,
                        QStringConverter::Encoding encoding, QByteArrayView mark) {
    constexpr qsizetype kBufferSize = 64 * 1024;
    SaveFile file(filePath);
    if (!file.open()) throw FileError(kCannotWrite, filePath, file.errorString());
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    const bool keepNameBytes = encoding == QStringConverter::Utf8;
    QByteArray buffer(kBufferSize, Qt::Uninitialized);
    char* out = std::copy(mark.begin(), mark.end(), buffer.data());
    bool written = true;
    const auto flush = [&] {
        const qsizetype size = out - buffer.constData();
        written = written && file.write(buffer.constData(), size) == size;
        out = buffer.data();
    };
    lines([&](QStringView line) {
        const qsizetype needed = encoder.requiredSpace(line.size() + 2);
        if (buffer.constData() + buffer.size() - out < needed) {
            flush();
            if (buffer.size() < needed) {
                buffer.resize(needed);
                out = buffer.data();
            }
        }
        out = AppendLine(encoder, out, line, keepNameBytes);
        out = encoder.appendToBuffer(out, u"\r\n");
    });
    flush();
    Commit(file, filePath, written);
}

}  // namespace

TextEncoding ReadFileLines(const QString& filePath, bool stopAtNul, const LineSink& sink) {
    QFile file;
    QString error;
    if (!OpenForReading(file, filePath, error, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw FileError(kCannotRead, filePath, error);
    }
    return ReadOpenFile(file, filePath, stopAtNul, sink);
}

TextEncoding ReplaceFileLines(const QString& filePath, const QStringList& lines,
                              TextEncoding encoding) {
    const LineWalk walk = [&lines](const LineVisit& visit) {
        for (const QString& line : lines) visit(line);
    };
    return ReplaceFileLines(filePath, walk, encoding);
}

TextEncoding ReplaceFileLines(const QString& filePath, const LineWalk& lines,
                              TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8WithMark:
            ReplaceFileEncoded(filePath, lines, QStringConverter::Utf8, kUtf8Mark);
            return encoding;
        case TextEncoding::Utf16LE:
            ReplaceFileEncoded(filePath, lines, QStringConverter::Utf16LE, kUtf16LEMark);
            return encoding;
        case TextEncoding::Utf16BE:
            ReplaceFileEncoded(filePath, lines, QStringConverter::Utf16BE, kUtf16BEMark);
            return encoding;
        case TextEncoding::Utf8:
            break;
    }
    ReplaceFileEncoded(
        filePath, lines,
        platform::EightBitTextIsUtf8() ? QStringConverter::Utf8 : QStringConverter::System, {});
    return TextEncoding::Utf8;
}
