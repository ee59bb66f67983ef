// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// The time in the locale's long time format without the time zone that Qt's long format
// adds: a time of day or a duration shown as one has no zone.
QString LongTimeText(const QLocale& locale, const QTime& time);
