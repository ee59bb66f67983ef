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

// Calls onLine(begin, end) for every line between p and end. find(from, to, ch) returns the
// first ch in [from, to) or to; it is asked about each stretch of text only once, so a
// text with only one kind of line end is still split in linear time.
template <typename Char, typename Find, typename Emit>
void ForEachLine(const Char* p, const Char* end, Find find, Emit onLine) {
    const Char* nextLf = nullptr;
    while (p != end) {
        if (nextLf == nullptr || nextLf < p) nextLf = find(p, end, '\n');
        const Char* lineEnd = find(p, nextLf, '\r');
        onLine(p, lineEnd);
        p = lineEnd == end ? end : lineEnd + 1;
        if (lineEnd != nextLf && p != end && *p == '\n') ++p;
    }
}

const char* FindByte(const char* from, const char* to, char ch) {
    const void* found = std::memchr(from, ch, static_cast<std::size_t>(to - from));
    return found != nullptr ? static_cast<const char*>(found) : to;
}

const QChar* FindUnit(const QChar* from, const QChar* to, char ch) {
    const qsizetype index = QStringView(from, to - from).indexOf(QLatin1Char(ch));
    return index < 0 ? to : from + index;
}

template <typename Decode>
QStringList ByteLines(QByteArrayView bytes, bool stopAtNul, Decode decode) {
    const char* end = bytes.data() + bytes.size();
    if (stopAtNul) end = FindByte(bytes.data(), end, '\0');
    QStringList lines;
    ForEachLine(bytes.data(), end, FindByte, [&](const char* from, const char* to) {
        lines.append(decode(QByteArrayView(from, to - from)));
    });
    return lines;
}

QStringList Utf16Lines(QByteArrayView bytes, bool stopAtNul, QStringConverter::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    const QChar* end = text.constData() + text.size();
    if (stopAtNul) end = FindUnit(text.constData(), end, '\0');
    QStringList lines;
    ForEachLine(text.constData(), end, FindUnit, [&](const QChar* from, const QChar* to) {
        lines.append(QString(from, to - from));
    });
    return lines;
}

qsizetype CodeUnitsWithLineEnds(const QStringList& lines) {
    qsizetype units = 0;
    for (const QString& line : lines) units += line.size() + 2;
    return units;
}

QByteArray EncodeWith(const QStringList& lines, QStringConverter::Encoding encoding,
                      QByteArrayView mark) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    QByteArray bytes(mark.size() + encoder.requiredSpace(CodeUnitsWithLineEnds(lines)),
                     Qt::Uninitialized);
    char* out = std::copy(mark.begin(), mark.end(), bytes.data());
    for (const QString& line : lines) {
        out = encoder.appendToBuffer(out, line);
        out = encoder.appendToBuffer(out, u"\r\n");
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

std::optional<QByteArray> EncodeCp1252(const QStringList& lines) {
    QByteArray bytes(CodeUnitsWithLineEnds(lines), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QString& line : lines) {
        for (const QChar ch : line) {
            const std::optional<char> byte = Cp1252Byte(ch.unicode());
            if (!byte) return std::nullopt;
            *out++ = *byte;
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    return bytes;
}

bool HasHighByte(QByteArrayView bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::runtime_error FileError(const char* what, const QString& filePath, const QFileDevice& file) {
    return std::runtime_error(
        QString::fromUtf8(what).arg(filePath, file.errorString()).toStdString());
}

}  // namespace

DecodedLines DecodeLines(const QByteArray& bytes, bool stopAtNul) {
    const QByteArrayView view(bytes);
    if (view.startsWith(kUtf8Mark)) {
        return {ByteLines(view.sliced(kUtf8Mark.size()), stopAtNul,
                          [](QByteArrayView line) { return QString::fromUtf8(line); }),
                TextEncoding::Utf8WithMark};
    }
    if (view.startsWith(kUtf16LEMark)) {
        return {Utf16Lines(view.sliced(2), stopAtNul, QStringConverter::Utf16LE),
                TextEncoding::Utf16LE};
    }
    if (view.startsWith(kUtf16BEMark)) {
        return {Utf16Lines(view.sliced(2), stopAtNul, QStringConverter::Utf16BE),
                TextEncoding::Utf16BE};
    }
    // Validating while decoding spares a pass over the whole text.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QStringList lines =
        ByteLines(view, stopAtNul, [&](QByteArrayView line) { return utf8.decode(line); });
    if (!utf8.hasError()) return {std::move(lines), TextEncoding::Utf8};
    return {ByteLines(view, stopAtNul, DecodeCp1252), TextEncoding::Windows1252};
}

EncodedText EncodeLines(const QStringList& lines, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8WithMark:
            return {EncodeWith(lines, QStringConverter::Utf8, kUtf8Mark), encoding};
        case TextEncoding::Utf16LE:
            return {EncodeWith(lines, QStringConverter::Utf16LE, kUtf16LEMark), encoding};
        case TextEncoding::Utf16BE:
            return {EncodeWith(lines, QStringConverter::Utf16BE, kUtf16BEMark), encoding};
        case TextEncoding::Windows1252: {
            // Bytes that happen to be valid UTF-8 would be read back as UTF-8.
            std::optional<QByteArray> bytes = EncodeCp1252(lines);
            if (bytes && !(HasHighByte(*bytes) && QByteArrayView(*bytes).isValidUtf8())) {
                return {std::move(*bytes), encoding};
            }
            break;
        }
        case TextEncoding::Utf8:
            break;
    }
    return {EncodeWith(lines, QStringConverter::Utf8, {}), TextEncoding::Utf8};
}

QByteArray ReadWholeFile(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) throw FileError(kCannotRead, filePath, file);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw FileError(kCannotRead, filePath, file);
    return bytes;
}

void ReplaceFile(const QString& filePath, const QByteArray& bytes) {
    QSaveFile file(filePath);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) throw FileError(kCannotWrite, filePath, file);
}
