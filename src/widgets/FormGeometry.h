#pragma once

#include <QString>

class IniDocument;
class QWidget;

// Stores a window's size and position as "Width", "Height", "Left", "Top" in the
// section named by the whole name (nothing cut at "_"). The size is the window's own,
// without the window manager's frame (unknown before the window is shown); the position
// is the frame's top-left corner. Creates the settings folder when missing. The file is
// written back even when a value could not be set; that error, and a failure to write
// the file, go to the caller. Nothing happens without a window.
void SaveFormGeometry(const QWidget* window, const QString& settingsFile, const QString& name);
// The four values written into doc only, for a caller that writes more into the same file
// at once; errors go to the caller.
void StoreFormGeometry(const QWidget* window, IniDocument& doc, const QString& name);
// The settings file of AppPaths and the window's objectName(); nothing without a window.
void SaveFormGeometry(const QWidget* window);

// Applies the stored values (the current ones where missing or unreadable), each
// assignment at once and in this order, so that a 32 × 32 square at the window's
// top-left corner lies on the primary screen:
//   width := stored; width := min(screen width - 32, width); width := max(width, 32)
//   height := stored; height := max(height, 32); height := min(screen height - 32, height)
//   left := stored; left := max(left, screen left); left := min(left, screen right - 32)
//   top := stored; top := max(top, screen top); top := min(top, screen bottom - 32)
// The screen is the primary screen's rectangle from the platform layer at the moment of
// the call (its right and bottom exclusive; it need not start at 0, 0), in the window's
// (device-independent) pixels. Errors go to the caller.
void LoadFormGeometry(QWidget* window, const QString& settingsFile, const QString& name);
void LoadFormGeometry(QWidget* window);
