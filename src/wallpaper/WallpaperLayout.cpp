// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/WallpaperLayout.h"

#include <algorithm>
#include <numeric>

#include "wallpaper/ScreenFit.h"

namespace {

IndexMap Identity(int length) {
    IndexMap map(size_t(std::max(length, 0)));
    std::iota(map.begin(), map.end(), 0);
    return map;
}

// Plain pixel sampling: each target pixel takes the source pixel under its centre.
IndexMap Nearest(int sourceLength, int targetLength) {
    IndexMap map(size_t(std::max(targetLength, 0)));
    for (int i = 0; i < targetLength; ++i) {
        map[size_t(i)] = int((2 * qint64(i) + 1) * sourceLength / (2 * qint64(targetLength)));
    }
    return map;
}

// Sampling `inner` by `outer`: the result of two scalings in a row.
IndexMap Chain(const IndexMap& outer, const IndexMap& inner) {
    IndexMap map(outer.size());
    for (size_t i = 0; i < outer.size(); ++i) map[i] = inner[size_t(outer[i])];
    return map;
}

Layout LayoutUnstretched(int w, int h, int sw, int sh, int alignment) {
    Layout layout;
    layout.style = "0";
    IndexMap columns = Identity(w);
    IndexMap rows = Identity(h);
    const QSize reduced = ReducedToScreen(QSize(w, h), QSize(sw, sh));
    if (reduced != QSize(w, h)) {
        columns = Nearest(w, reduced.width());
        rows = Nearest(h, reduced.height());
        w = reduced.width();
        h = reduced.height();
    }
    switch (alignment) {
        case AlignLeft:
            layout.PlaceWhole(QSize(w, h), columns, rows);
            layout.canvas = QSize(sw, h);
            break;
        case AlignRight:
            layout.PlaceWhole(QSize(w, h), columns, rows);
            layout.canvas = QSize(sw, h);
            layout.picture.moveLeft(sw - w);
            break;
        case AlignCentre: {
            // An odd margin leaves the rectangle one pixel wider than the picture.
            const int left = (sw - w) / 2;
            const int width = sw - 2 * left;
            layout.PlaceWhole(QSize(width, h), Chain(Nearest(w, width), columns), rows);
            layout.canvas = QSize(sw, h);
            layout.picture.moveLeft(left);
            break;
        }
        case AlignTile:
            layout.PlaceWhole(QSize(w, h), columns, rows);
            break;
        default:
            layout.canvas = QSize(w, h);
            break;
    }
    return layout;
}

// A rectangle from its edges, right and bottom exclusive.
QRect Span(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

Layout LayoutKeepAspect(int w, int h, int sw, int sh, int alignment) {
    Layout layout;
    layout.style = "2";
    const QSize picture(w, h), screen(sw, sh);
    const bool wider = IsWiderThanScreen(picture, screen);
    const QSize scaled = ScaledToScreen(picture, screen);
    QRect target;
    switch (alignment) {
        case AlignLeft:
            layout.PlaceWhole(picture, Identity(w), Identity(h));
            layout.canvas = PaddedToScreenAspect(picture, screen);
            return layout;
        case AlignRight:
            if (wider) {
                target = Span(0, 0, sw, scaled.height());
            } else {
                target = Span(sw - scaled.width(), 0, sw, sh);
            }
            break;
        case AlignCentre:
            if (wider) {
                const int top = (sh - scaled.height()) / 2;
                target = Span(0, top, sw, sh - top);
            } else {
                const int left = (sw - scaled.width()) / 2;
                target = Span(left, 0, sw - left, sh);
            }
            break;
        default:
            layout.PlaceWhole(QSize(w, h), Identity(w), Identity(h));
            return layout;
    }
    layout.canvas = QSize(sw, sh);
    layout.picture = target;
    layout.columns = Nearest(w, target.width());
    layout.rows = Nearest(h, target.height());
    return layout;
}

}  // namespace

void Layout::PlaceWhole(QSize size, IndexMap sourceColumns, IndexMap sourceRows) {
    canvas = size;
    picture = QRect(QPoint(0, 0), size);
    columns = std::move(sourceColumns);
    rows = std::move(sourceRows);
}

bool Layout::IsPictureItself(QSize pictureSize) const {
    return canvas == pictureSize && picture == QRect(QPoint(0, 0), pictureSize) &&
           columns == Identity(pictureSize.width()) && rows == Identity(pictureSize.height());
}

Layout LayoutWallpaper(QSize pictureSize, QSize screen, int alignment, int stretch) {
    const int w = pictureSize.width();
    const int h = pictureSize.height();
    Layout layout;
    switch (stretch) {
        case NotStretched:
            layout = LayoutUnstretched(w, h, screen.width(), screen.height(), alignment);
            break;
        case KeepAspect:
            layout = LayoutKeepAspect(w, h, screen.width(), screen.height(), alignment);
            break;
        case FillDesktop:
            layout.PlaceWhole(pictureSize, Identity(w), Identity(h));
            layout.style = "2";
            break;
        default:
            layout.PlaceWhole(pictureSize, Identity(w), Identity(h));
            break;
    }
    if (alignment >= AlignLeft && alignment <= AlignTile) {
        layout.tile = alignment == AlignTile ? "1" : "0";
    }
    return layout;
}
