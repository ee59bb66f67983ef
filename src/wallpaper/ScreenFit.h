// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

// Sizes derived from the ratio between a picture and the screen. Each is the true
// quotient truncated toward zero: dividing in floating point often lands just below a
// whole number and would cost a pixel (a 1924 pixels wide picture would come out 1919
// pixels wide on a 1920 pixels wide screen).

// A picture larger than the screen in either direction, reduced by the larger of the two
// ratios w / SW and h / SH so that it just fits; a picture that fits stays as it is.
QSize ReducedToScreen(QSize picture, QSize screen);

// Whether the picture's aspect ratio is wider than the screen's (equal is not wider).
bool IsWiderThanScreen(QSize picture, QSize screen);

// The picture scaled to the screen's full width when it is wider, else to its full height.
QSize ScaledToScreen(QSize picture, QSize screen);

// The picture's canvas grown by rows (when it is wider) or columns to the screen's
// aspect ratio, without scaling.
QSize PaddedToScreenAspect(QSize picture, QSize screen);
