// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/FileName.h"

#include <algorithm>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// A low surrogate right after a high one is half of a real character, never an escape.
bool IsEscapedByte(QStringView text, qsizetype i) {
    const char16_t unit = text[i].unicode();
    return unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The code point of the well-formed UTF-8 sequence at bytes[at], or -1 with length 0.
char32_t DecodeSequence(std::string_view bytes, size_t at, size_t& length) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    length = 0;
    size_t needed;
    char32_t minimum;
    char32_t value;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 2, minimum = 0x80, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 3, minimum = 0x800, value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (at + needed > bytes.size()) return 0;
    for (size_t i = 1; i < needed; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        if (!IsContinuation(byte)) return 0;
        value = (value << 6) | (byte & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < minimum || value > 0x10FFFF || surrogate) return 0;
    length = needed;
    return value;
}

QString DecodeWithEscapes(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            text.append(QChar(byte));
            ++at;
            continue;
        }
        size_t length;
        const char32_t codePoint = DecodeSequence(bytes, at, length);
        if (length == 0) {
            text.append(QChar(static_cast<char16_t>(kEscapeBase + byte)));
            ++at;
        } else {
            // Not QString::fromUcs4, which drops a U+FEFF as a byte-order mark.
            text.append(QChar::fromUcs4(codePoint));
            at += length;
        }
    }
    return text;
}

}  // namespace

QString DecodeFileName(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // QString::fromUtf8 drops a leading U+FEFF as a byte-order mark; in a name it is a
    // character of its own.
    if (view.isValidUtf8() && !view.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(view);
    return DecodeWithEscapes(bytes);
}

void AppendFileName(QString& text, std::string_view bytes) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        text.append(QLatin1String(bytes.data(), static_cast<qsizetype>(bytes.size())));
    } else {
        text.append(DecodeFileName(bytes));
    }
}

QByteArray EncodeFileName(QStringView text) {
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsEscapedByte(text, i)) continue;
        bytes += text.sliced(runStart, i - runStart).toUtf8();
        bytes += static_cast<char>(text[i].unicode() - kEscapeBase);
        runStart = i + 1;
    }
    if (runStart == 0) return text.toUtf8();
    bytes += text.sliced(runStart).toUtf8();
    return bytes;
}

bool HoldsEscapedBytes(QStringView text) {
    // Lists of thousands of paths are saved through here: a plain scan for the escape
    // range first, the exact test only where it finds something.
    const auto inEscapeRange = [](QChar c) { return (c.unicode() & 0xFF80) == 0xDC80; };
    if (std::none_of(text.begin(), text.end(), inEscapeRange)) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsEscapedByte(text, i)) return true;
    }
    return false;
}

QString FileNamePart(QStringView path) {
    return path.sliced(path.lastIndexOf(u'/') + 1).toString();
}

QString FolderPart(QStringView path) {
    return path.first(path.lastIndexOf(u'/') + 1).toString();
}

QString ChangeFileExt(QStringView path, QStringView ext) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot > slash ? path.first(dot) : path).toString() + ext.toString();
}
