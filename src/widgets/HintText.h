// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// A hint "Title|Body" becomes a balloon-like tooltip: the title in bold, the body below.
// A hint without a bar is a title alone.
QString BalloonTooltip(const QString& hint);

// The hint as a screen reader's description: the body without markup, else the title.
QString PlainHint(const QString& hint);

// Gives the widget its hint: kept as the property "hint", shown as BalloonTooltip, and
// read as its accessible description (PlainHint).
void SetHint(QWidget* widget, const QString& hint);
