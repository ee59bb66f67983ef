// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Roles Qt's accessibility does not give these widgets on its own: a NumericEdit reads as
// a spin box with its number as the value, and a top-level window (Qt::Window) made from a
// plain QWidget as a window (Qt calls it a client area, which screen readers announce as "filler").
// Installed once per program; later calls do nothing.
void InstallAccessibleRoles();
