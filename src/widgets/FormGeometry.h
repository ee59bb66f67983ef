// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/WindowPlacement.h"

class QWidget;

// The window's size (its own, without the window manager's frame, unknown before the window
// is shown) and its position (the frame's top-left corner).
WindowPlacement PlacementOf(const QWidget* window);

// Applies a stored placement, each assignment at once and in this order, so that a
// 32 x 32 square at the window's top-left corner lies on the primary screen:
//   width := stored; width := min(screen width - 32, width); width := max(width, 32)
//   height := stored; height := max(height, 32); height := min(screen height - 32, height)
//   left := stored; left := max(left, screen left); left := min(left, screen right - 32)
//   top := stored; top := max(top, screen top); top := min(top, screen bottom - 32)
// The screen is the primary screen's rectangle from the platform layer at the moment of
// the call (its right and bottom exclusive; it need not start at 0, 0), in the window's
// (device-independent) pixels. A window of fixed size keeps its size.
void PlaceWindow(QWidget* window, const WindowPlacement& stored);
