// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>
#include <string>

#include "support/LocaleScope.h"

// A text for failure messages: ASCII as it is, every other code unit as <hex>, so that
// lone surrogates and accents stay apart.
inline std::string Readable(QStringView text) {
    std::string out;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            out += '<' + QString::number(unit, 16).toStdString() + '>';
        }
    }
    return out;
}
