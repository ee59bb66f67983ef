// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>
#include <QImage>

// Writes a 32-bit bitmap (RGB32 or ARGB32) as a Windows bitmap file of 24 bits a pixel,
// byte for byte as Qt's BMP writer does (the alpha channel left out), but in a few large
// writes and without looking for image plugins. False when the device refuses a write.
bool WriteBitmapFile(const QImage& bitmap, QIODevice& device);
