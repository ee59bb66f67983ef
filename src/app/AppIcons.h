// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The twelve 16 x 16 pictures of the window and its menu, by role:
// 0 OK, 1 change picture, 2 rescan, 3 show window, 4 autostart, 5 help, 6 info,
// 7 quit (menu), 8 copy file name, 9 background colour, 10 last picture, 11 quit (button).
// Each comes from the icon theme when it has one, else a drawn picture.
QIcon ImageListIcon(int index);
constexpr int kImageListCount = 12;

// The program's own icon: the installed hicolor icon, else a drawn one.
QIcon ApplicationIcon();
