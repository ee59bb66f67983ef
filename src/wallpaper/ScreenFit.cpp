// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/ScreenFit.h"

namespace {

// trunc(length × numerator / denominator) for non-negative values; the product of two
// pixel counts fits in 64 bits.
int Scaled(int length, int numerator, int denominator) {
    return int(qint64(length) * numerator / denominator);
}

}  // namespace

bool IsWiderThanScreen(QSize picture, QSize screen) {
    return qint64(picture.width()) * screen.height() > qint64(screen.width()) * picture.height();
}

QSize ReducedToScreen(QSize picture, QSize screen) {
    const int w = picture.width(), h = picture.height();
    const int sw = screen.width(), sh = screen.height();
    if (IsWiderThanScreen(picture, screen)) {
        return w > sw ? QSize(sw, Scaled(h, sw, w)) : picture;
    }
    return h > sh ? QSize(Scaled(w, sh, h), sh) : picture;
}

QSize ScaledToScreen(QSize picture, QSize screen) {
    const int w = picture.width(), h = picture.height();
    const int sw = screen.width(), sh = screen.height();
    return IsWiderThanScreen(picture, screen) ? QSize(sw, Scaled(h, sw, w))
                                              : QSize(Scaled(w, sh, h), sh);
}

QSize PaddedToScreenAspect(QSize picture, QSize screen) {
    const int w = picture.width(), h = picture.height();
    const int sw = screen.width(), sh = screen.height();
    return IsWiderThanScreen(picture, screen) ? QSize(w, Scaled(w, sh, sw))
                                              : QSize(Scaled(h, sw, sh), h);
}
