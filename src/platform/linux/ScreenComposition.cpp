// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPainter>

#include "platform/linux/DesktopBackends.h"

namespace platform::detail {
namespace {

// The bitmap on one monitor: centred at its own size on the bare colour, stretched to the
// monitor, or repeated from the monitor's top-left corner.
void DrawOnMonitor(QPainter& painter, const QImage& bitmap, const QRect& monitor,
                   Placement placement, const QColor& bare) {
    painter.setClipRect(monitor);
    switch (placement) {
        case Placement::Centred:
            painter.fillRect(monitor, bare);
            painter.drawImage(monitor.topLeft() + QPoint((monitor.width() - bitmap.width()) / 2,
                                                         (monitor.height() - bitmap.height()) / 2),
                              bitmap);
            break;
        case Placement::Stretched:
            painter.drawImage(monitor, bitmap);
            break;
        case Placement::Tiled:
            painter.setBrushOrigin(monitor.topLeft());
            painter.fillRect(monitor, QBrush(bitmap));
            break;
    }
}

}  // namespace

QImage ComposeScreen(const QImage& bitmap, const QSize& screen, const std::vector<QRect>& monitors,
                     Placement placement, const QColor& bare) {
    // A bitmap the size of the only monitor looks the same whichever way it is placed.
    if (monitors.size() == 1 && monitors.front() == QRect(QPoint(0, 0), screen) &&
        bitmap.size() == screen && !bitmap.hasAlphaChannel()) {
        return bitmap.convertToFormat(QImage::Format_RGB32);
    }
    std::vector<MonitorImage> each;
    for (const QRect& monitor : monitors) each.push_back({bitmap, monitor});
    return ComposeMonitors(each, QRect(QPoint(0, 0), screen), placement, bare, Qt::black);
}

QImage ComposeMonitors(const std::vector<MonitorImage>& monitors, const QRect& area,
                       Placement placement, const QColor& bare, const QColor& outside) {
    QImage composed(area.size(), QImage::Format_RGB32);
    composed.fill(outside);
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const MonitorImage& each : monitors) {
        DrawOnMonitor(painter, each.bitmap, each.monitor.translated(-area.topLeft()), placement,
                      bare);
    }
    return composed;
}

std::vector<MonitorImage> MonitorImages(const std::vector<MonitorBitmap>& bitmaps) {
    std::vector<MonitorImage> images;
    for (const MonitorBitmap& each : bitmaps) {
        const ScreenArea& area = each.monitor.area;
        images.push_back(
            {ImageOf(each.pixels), QRect(area.left, area.top, area.width, area.height)});
    }
    return images;
}

QImage ImageOf(const BitmapPixels& pixels) {
    return QImage(reinterpret_cast<const uchar*>(pixels.rows), pixels.width, pixels.height,
                  qsizetype(pixels.bytesPerLine), QImage::Format_RGB32);
}

}  // namespace platform::detail
