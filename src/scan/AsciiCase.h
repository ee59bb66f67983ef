// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Lower-casing of A-Z only, as Windows compares file names, switches and extensions: no
// locale, and every other character (ä, the Turkish I) stays as it is.
template <typename Char>
constexpr Char LowerAsciiLetter(Char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

inline QString LowerAsciiLetters(QString text) {
    for (QChar& c : text) c = QChar(LowerAsciiLetter(c.unicode()));
    return text;
}

inline QByteArray LowerAsciiLetters(QByteArray bytes) {
    for (char& c : bytes) c = LowerAsciiLetter(c);
    return bytes;
}
