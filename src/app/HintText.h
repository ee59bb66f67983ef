#pragma once

#include <QString>

// A hint "Title|Body" becomes a balloon-like tooltip: the title in bold, the body below.
// A hint without a bar is a title alone.
QString BalloonTooltip(const QString& hint);
