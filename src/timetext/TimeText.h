// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// The time in the locale's long time format without the time zone that Qt's long format
// adds: a time of day or a duration shown as one has no zone.
QString LongTimeText(const QLocale& locale, const QTime& time);

// An elapsed time as a duration, hours:minutes:seconds with two digits each ("00:00:04"),
// in every language: never a time of day with AM or PM. Negative times count as 0.
QString DurationText(qint64 milliseconds);
