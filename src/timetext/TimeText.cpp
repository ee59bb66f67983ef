// SPDX-License-Identifier: GPL-3.0-or-later
#include "timetext/TimeText.h"

#include <algorithm>

namespace {

bool IsWordCharacter(QChar ch) {
    return ch.isLetterOrNumber() || ch == QLatin1Char('_');
}

// Drops every word made of "t" alone (Qt's zone fields), with the blanks before it.
// Plain scanning: the label shows this every second, and a pattern would be compiled
// anew each time.
QString WithoutZoneFields(const QString& format) {
    QString kept;
    kept.reserve(format.size());
    qsizetype at = 0;
    while (at < format.size()) {
        qsizetype end = at;
        while (end < format.size() && format[end] == QLatin1Char('t')) ++end;
        const bool zoneWord = end > at && (at == 0 || !IsWordCharacter(format[at - 1])) &&
                              (end == format.size() || !IsWordCharacter(format[end]));
        if (!zoneWord) {
            kept.append(format[at]);
            ++at;
            continue;
        }
        while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
        at = end;
    }
    return kept.trimmed();
}

}  // namespace

QString LongTimeText(const QLocale& locale, const QTime& time) {
    return locale.toString(time, WithoutZoneFields(locale.timeFormat(QLocale::LongFormat)));
}

QString DurationText(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
