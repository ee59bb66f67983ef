// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

#include "wallpaper/PictureRows.h"

namespace fuzz {

// About as many rows as a screen shows, spread over the picture as when the layout
// reduces it, each handed to `visit`: the rows in between are skipped, and a huge picture
// costs no more time.
template <typename Visit>
void ReadRowsAsTheLayoutDoes(PictureRows& rows, Visit visit) {
    constexpr int kRowsRead = 1024;
    const int height = rows.Size().height();
    const int step = std::max(1, height / kRowsRead);
    for (int row = 0; row < height; row += step) visit(rows.Row(row));
}

}  // namespace fuzz
