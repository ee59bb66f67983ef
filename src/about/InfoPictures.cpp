// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/InfoPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Every picture is drawn into a fixed 16 x 16 pixmap, so all coordinates below lie between 0 and
// 16.
constexpr int kSize = 16;

void DrawMail(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 90), 1.2));
    p.setBrush(QColor(250, 245, 220));
    // The envelope body spans (1.5, 3.5) to (14.5, 12.5); the polyline starts and ends at its top
    // corners and dips to (8, 9) to form the flap.
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawPolyline(QPolygonF({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}));
}

void DrawHome(QPainter& p) {
    p.setPen(QPen(QColor(90, 50, 30), 1.2));
    p.setBrush(QColor(200, 60, 40));
    // Roof triangle with its apex at (8, 1.5); the wall starts at the roof's base line y = 8, and
    // the darker door sits inside the wall.
    p.drawPolygon(QPolygonF({{1, 8}, {8, 1.5}, {15, 8}}));
    p.setBrush(QColor(240, 220, 170));
    p.drawRect(QRectF(3.5, 8, 9, 6.5));
    p.setBrush(QColor(120, 80, 40));
    p.drawRect(QRectF(7, 10.5, 2.5, 4));
}

void DrawOk(QPainter& p) {
    p.setPen(QPen(QColor(30, 140, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
}

void DrawUpdate(QPainter& p) {
    p.setPen(QPen(QColor(20, 70, 160), 1.0));
    p.setBrush(QColor(60, 130, 230));
    // The shaft runs from y 1.5 to 7, then the head widens from x 2 to 14 with its tip at (8, 13),
    // just above the base line at y 14.5.
    p.drawPolygon(
        QPolygonF({{5.5, 1.5}, {10.5, 1.5}, {10.5, 7}, {14, 7}, {8, 13}, {2, 7}, {5.5, 7}}));
    p.setPen(QPen(QColor(20, 70, 160), 1.5));
    p.drawLine(QPointF(2, 14.5), QPointF(14, 14.5));
}

void DrawDonate(QPainter& p) {
    QPainterPath heart;
    // The outline starts at the bottom point (8, 14), runs up the left lobe to the notch at (8, 5)
    // and mirrors down the right lobe, symmetric about x = 8.
    heart.moveTo(8, 14);
    heart.cubicTo(1, 9, 0.5, 3, 4.5, 2.5);
    heart.cubicTo(6.5, 2.3, 7.6, 3.5, 8, 5);
    heart.cubicTo(8.4, 3.5, 9.5, 2.3, 11.5, 2.5);
    heart.cubicTo(15.5, 3, 15, 9, 8, 14);
    p.setPen(QPen(QColor(150, 20, 40), 1.0));
    p.setBrush(QColor(220, 40, 70));
    p.drawPath(heart);
}

}  // namespace

QIcon InfoPictureIcon(InfoPicture picture) {
    QPixmap pixmap(kSize, kSize);
    // The transparent fill means only the drawn shapes show against the button.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // With no default case, a value outside the five pictures returns a blank transparent icon.
    switch (picture) {
        case InfoPicture::Mail:
            DrawMail(painter);
            break;
        case InfoPicture::Homepage:
            DrawHome(painter);
            break;
        case InfoPicture::Ok:
            DrawOk(painter);
            break;
        case InfoPicture::Update:
            DrawUpdate(painter);
            break;
        case InfoPicture::Donate:
            DrawDonate(painter);
            break;
    }
    return QIcon(pixmap);
}
