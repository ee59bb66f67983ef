#include "settings/TextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <stdexcept>

namespace {

const char* const kCannotRead = "Die Datei \"%1\" kann nicht gelesen werden. %2";
const char* const kCannotWrite = "Die Datei \"%1\" kann nicht geschrieben werden. %2";

const QByteArray kUtf8Mark("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LEMark("\xFF\xFE", 2);
const QByteArray kUtf16BEMark("\xFE\xFF", 2);

// Bytes 0x80 to 0x9F of Windows-1252. The five bytes the code page leaves undefined map
// to the C1 controls of the same number, so any byte sequence survives a round trip.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(const QByteArray& bytes) {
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
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == unit) return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

std::optional<QByteArray> EncodeCp1252(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar ch : text) {
        const std::optional<char> byte = Cp1252Byte(ch.unicode());
        if (!byte) return std::nullopt;
        *out++ = *byte;
    }
    return bytes;
}

std::optional<QString> DecodeStrict(const QByteArray& bytes, QStringConverter::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QByteArray EncodeWith(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

std::runtime_error FileError(const char* what, const QString& filePath, const QFileDevice& file) {
    return std::runtime_error(
        QString::fromUtf8(what).arg(filePath, file.errorString()).toStdString());
}

bool HasHighByte(const QByteArray& bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

}  // namespace

DecodedText DecodeText(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Mark)) {
        return {QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3),
                TextEncoding::Utf8WithMark};
    }
    if (bytes.startsWith(kUtf16LEMark)) {
        QStringDecoder decoder(QStringConverter::Utf16LE,
                               QStringConverter::Flag::ConvertInitialBom);
        return {decoder.decode(QByteArrayView(bytes).sliced(2)), TextEncoding::Utf16LE};
    }
    if (bytes.startsWith(kUtf16BEMark)) {
        QStringDecoder decoder(QStringConverter::Utf16BE,
                               QStringConverter::Flag::ConvertInitialBom);
        return {decoder.decode(QByteArrayView(bytes).sliced(2)), TextEncoding::Utf16BE};
    }
    if (std::optional<QString> utf8 = DecodeStrict(bytes, QStringConverter::Utf8)) {
        return {std::move(*utf8), TextEncoding::Utf8};
    }
    return {DecodeCp1252(bytes), TextEncoding::Windows1252};
}

EncodedText EncodeText(const QString& text, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8WithMark:
            return {kUtf8Mark + text.toUtf8(), encoding};
        case TextEncoding::Utf16LE:
            return {kUtf16LEMark + EncodeWith(text, QStringConverter::Utf16LE), encoding};
        case TextEncoding::Utf16BE:
            return {kUtf16BEMark + EncodeWith(text, QStringConverter::Utf16BE), encoding};
        case TextEncoding::Windows1252: {
            // Bytes that happen to be valid UTF-8 would be read back as UTF-8.
            std::optional<QByteArray> bytes = EncodeCp1252(text);
            if (bytes && !(HasHighByte(*bytes) && DecodeStrict(*bytes, QStringConverter::Utf8))) {
                return {std::move(*bytes), encoding};
            }
            return {text.toUtf8(), TextEncoding::Utf8};
        }
        case TextEncoding::Utf8:
            break;
    }
    return {text.toUtf8(), TextEncoding::Utf8};
}

QStringList SplitLines(const QString& text, bool stopAtNul) {
    QStringList lines;
    const QChar* const begin = text.constData();
    const QChar* end = begin + text.size();
    if (stopAtNul) {
        for (const QChar* p = begin; p != end; ++p) {
            if (p->unicode() == 0) {
                end = p;
                break;
            }
        }
    }
    const QChar* lineStart = begin;
    for (const QChar* p = begin; p != end; ++p) {
        const char16_t unit = p->unicode();
        if (unit != u'\r' && unit != u'\n') continue;
        lines.append(QString(lineStart, p - lineStart));
        if (unit == u'\r' && p + 1 != end && (p + 1)->unicode() == u'\n') ++p;
        lineStart = p + 1;
    }
    if (lineStart != end) lines.append(QString(lineStart, end - lineStart));
    return lines;
}

QByteArray ReadWholeFile(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(kCannotRead, filePath, file);
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw FileError(kCannotRead, filePath, file);
    }
    return bytes;
}

void ReplaceFile(const QString& filePath, const QByteArray& bytes) {
    QSaveFile file(filePath);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        throw FileError(kCannotWrite, filePath, file);
    }
}
