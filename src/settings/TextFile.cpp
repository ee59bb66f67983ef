#include "settings/TextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace {

const char* const kCannotRead = "Die Datei \"%1\" kann nicht gelesen werden. %2";
const char* const kCannotWrite = "Die Datei \"%1\" kann nicht geschrieben werden. %2";

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF", 3);
constexpr QByteArrayView kUtf16LEMark("\xFF\xFE", 2);
constexpr QByteArrayView kUtf16BEMark("\xFE\xFF", 2);

// Bytes 0x80 to 0x9F of Windows-1252. The five bytes the code page leaves undefined map
// to the C1 controls of the same number, so any byte sequence survives a round trip.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(kCp1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

std::optional<char> Cp1252Byte(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    const auto* found = std::find(kCp1252High.begin(), kCp1252High.end(), unit);
    if (found == kCp1252High.end()) return std::nullopt;
    return static_cast<char>(0x80 + (found - kCp1252High.begin()));
}

std::runtime_error FileError(const char* what, const QString& filePath, const QFileDevice& file) {
    return std::runtime_error(
        QString::fromUtf8(what).arg(filePath, file.errorString()).toStdString());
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
void ForEachByteLine(QFile& file, bool stopAtNul, OnLine onLine) {
    constexpr qsizetype kBlockSize = 64 * 1024;
    QByteArray block(kBlockSize, Qt::Uninitialized);
    QByteArray carry;
    bool lfMayFollow = false;  // the previous block ended with a CR
    bool textEnded = false;
    while (!textEnded) {
        const qint64 size = file.read(block.data(), block.size());
        if (size < 0) throw FileError(kCannotRead, file.fileName(), file);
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
void ForEachUtf16Line(QFile& file, bool stopAtNul, QStringConverter::Encoding encoding,
                      const LineSink& sink) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(file.readAll());
    if (file.error() != QFileDevice::NoError) throw FileError(kCannotRead, file.fileName(), file);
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

qsizetype CodeUnitsWithLineEnds(const LineWalk& lines) {
    qsizetype units = 0;
    lines([&units](QStringView line) { units += line.size() + 2; });
    return units;
}

std::optional<QByteArray> EncodeCp1252(const LineWalk& lines) {
    QByteArray bytes(CodeUnitsWithLineEnds(lines), Qt::Uninitialized);
    char* out = bytes.data();
    bool encodable = true;
    lines([&](QStringView line) {
        if (!encodable) return;
        for (const QChar ch : line) {
            const std::optional<char> byte = Cp1252Byte(ch.unicode());
            if (!byte) {
                encodable = false;
                return;
            }
            *out++ = *byte;
        }
        *out++ = '\r';
        *out++ = '\n';
    });
    if (!encodable) return std::nullopt;
    return bytes;
}

bool HasHighByte(QByteArrayView bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A byte-order mark selects the encoding and is skipped; without one the file is read from
// the start as UTF-8, and again as Windows-1252 when it proves not to be UTF-8.
TextEncoding ReadOpenFile(QFile& file, bool stopAtNul, const LineSink& sink) {
    const QByteArray head = file.read(kUtf8Mark.size());
    sink.start();
    const auto fromUtf8 = [&sink](QByteArrayView line) { sink.addLine(QString::fromUtf8(line)); };
    if (head.startsWith(kUtf8Mark)) {
        ForEachByteLine(file, stopAtNul, fromUtf8);
        return TextEncoding::Utf8WithMark;
    }
    const std::pair<QByteArrayView, QStringConverter::Encoding> utf16[] = {
        {kUtf16LEMark, QStringConverter::Utf16LE}, {kUtf16BEMark, QStringConverter::Utf16BE}};
    for (const auto& [mark, encoding] : utf16) {
        if (!head.startsWith(mark)) continue;
        file.seek(mark.size());
        ForEachUtf16Line(file, stopAtNul, encoding, sink);
        return encoding == QStringConverter::Utf16LE ? TextEncoding::Utf16LE
                                                     : TextEncoding::Utf16BE;
    }
    // Validating while decoding spares a pass over the whole text.
    file.seek(0);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    ForEachByteLine(file, stopAtNul, [&](QByteArrayView line) { sink.addLine(utf8.decode(line)); });
    if (!utf8.hasError()) return TextEncoding::Utf8;
    sink.start();
    file.seek(0);
    ForEachByteLine(file, stopAtNul,
                    [&sink](QByteArrayView line) { sink.addLine(DecodeCp1252(line)); });
    return TextEncoding::Windows1252;
}

void Commit(QSaveFile& file, const QString& filePath, bool written) {
    if (!written || !CommitWhole(file)) throw FileError(kCannotWrite, filePath, file);
}

void ReplaceFile(const QString& filePath, QByteArrayView bytes) {
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) throw FileError(kCannotWrite, filePath, file);
    Commit(file, filePath, file.write(bytes.data(), bytes.size()) == bytes.size());
}

// Encodes through a buffer of modest size: no copy of the whole file in memory.
void ReplaceFileEncoded(const QString& filePath, const LineWalk& lines,
                        QStringConverter::Encoding encoding, QByteArrayView mark) {
    constexpr qsizetype kBufferSize = 64 * 1024;
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) throw FileError(kCannotWrite, filePath, file);
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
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
        out = encoder.appendToBuffer(out, line);
        out = encoder.appendToBuffer(out, u"\r\n");
    });
    flush();
    Commit(file, filePath, written);
}

}  // namespace

TextEncoding ReadFileLines(const QString& filePath, bool stopAtNul, const LineSink& sink) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw FileError(kCannotRead, filePath, file);
    }
    return ReadOpenFile(file, stopAtNul, sink);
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
        case TextEncoding::Windows1252: {
            // Bytes that happen to be valid UTF-8 would be read back as UTF-8.
            const std::optional<QByteArray> bytes = EncodeCp1252(lines);
            if (bytes && !(HasHighByte(*bytes) && QByteArrayView(*bytes).isValidUtf8())) {
                ReplaceFile(filePath, *bytes);
                return encoding;
            }
            break;
        }
        case TextEncoding::Utf8:
            break;
    }
    ReplaceFileEncoded(filePath, lines, QStringConverter::Utf8, {});
    return TextEncoding::Utf8;
}

bool CommitWhole(QSaveFile& file) {
    // Left uncommitted, the temporary file goes with the object.
    return file.flush() && file.commit();
}
