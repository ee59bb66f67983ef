// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

// The index of the radio group "Strecken".
enum StretchMode { NotStretched = 0, KeepAspect = 1, FillDesktop = 2 };

// The index of the radio group "Anordnung".
enum ImageAlignment { AlignLeft = 0, AlignRight = 1, AlignCentre = 2, AlignTile = 3 };

// For each pixel of a scaled row or column, the index of the source pixel it takes.
using IndexMap = std::vector<int>;

// Where a picture lands in the bitmap written for a screen: a canvas of background colour
// with the picture sampled into one rectangle of it, and the two desktop values (nullptr:
// not written).
//
// Invariants of every layout LayoutWallpaper returns:
// - `picture` lies inside the canvas, or is empty (only the background is drawn);
// - columns.size() == picture.width() and rows.size() == picture.height();
// - each map is non-decreasing and indexes the source picture, whose first and last
//   pixels land on the rectangle's edges.
struct Layout {
    QSize canvas;
    QRect picture;
    IndexMap columns;  // the picture's source column for each column of `picture`
    IndexMap rows;
    const char* style = nullptr;
    const char* tile = nullptr;

    // The canvas is the picture, drawn through the maps.
    void PlaceWhole(QSize size, IndexMap sourceColumns, IndexMap sourceRows);
    // Whether the bitmap would be the picture unchanged, so that it need not be drawn.
    bool IsPictureItself(QSize pictureSize) const;
};

// The layout of a picture on a screen for the radio groups' indices (StretchMode and
// ImageAlignment); an index outside its group lays out as the documented fallback: no
// value written for it and, without stretching, only the background. The canvas is empty
// when the picture, reduced to the screen, would be no pixel wide or high.
Layout LayoutWallpaper(QSize pictureSize, QSize screen, int alignment, int stretch);
