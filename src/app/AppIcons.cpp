// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <functional>
#include <optional>

namespace {

using Drawing = std::function<void(QPainter&)>;

// All drawings use a 16 x 16 canvas.
void DrawPicture(QPainter& p) {
    // Landscape: a sky-blue frame, a sun at (5, 6) and a green hill line resting on the bottom
    // edge at y 13.
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(QColor(120, 180, 235));
    p.drawRect(1, 2, 13, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 60));
    p.drawEllipse(QPointF(5, 6), 1.8, 1.8);
    p.setBrush(QColor(60, 150, 60));
    p.drawPolygon(QPolygonF(
        {QPointF(2, 13), QPointF(7, 8), QPointF(10, 11), QPointF(12, 9), QPointF(14, 13)}));
}

void DrawCircleMark(QPainter& p, const QColor& colour, const QString& mark) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // A filled disc 14 units wide with the mark centred in bold white 11-pixel text; the help and
    // about entries use it with "?" and "i".
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, mark);
}

void DrawCross(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    // White 2-unit strokes with round caps, drawn corner to corner across the square 5..11, form
    // the cross.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
}

void DrawCircularArrow(QPainter& p, const QColor& colour) {
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in 1/16 degree: the arc starts at the top (90°) and sweeps 270°
    // counter-clockwise, leaving the top-right quarter open. The triangle at x 8..12 near the top
    // forms the arrowhead at the arc's start.
    p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(8, 0), QPointF(12, 3), QPointF(8, 6)}));
}

void DrawFolder(QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 80));
    // The tab runs from x 1 to 6 along y 3 and slopes down to the body's top edge at y 5.
    p.drawPolygon(QPolygonF({QPointF(1, 3), QPointF(6, 3), QPointF(7, 5), QPointF(15, 5),
                             QPointF(15, 14), QPointF(1, 14)}));
}

const std::array<std::pair<const char*, Drawing>, kImageListCount>& Catalogue() {
    // Pairs of theme name and fallback drawing. The position in this array is the index
    // ImageListIcon takes, so reordering the entries changes which icon each index returns.
    static const std::array<std::pair<const char*, Drawing>, kImageListCount> catalogue{{
        {"dialog-ok",
         [](QPainter& p) {
             p.setPen(QPen(QColor(40, 150, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(6, 12), QPointF(14, 3)}));
         }},
        {"view-refresh", [](QPainter& p) { DrawCircularArrow(p, QColor(40, 100, 200)); }},
        {"folder-sync",
         [](QPainter& p) {
             DrawFolder(p);
             p.setPen(QPen(QColor(40, 100, 200), 1.5));
             // An open 300° arc inside the folder marks the syncing.
             p.drawArc(QRectF(5, 7, 6, 6), 0, 300 * 16);
         }},
        {"window-new",
         [](QPainter& p) {
             p.setPen(QPen(QColor(70, 70, 70), 1));
             p.setBrush(Qt::white);
             p.drawRect(1, 2, 13, 12);
             p.setBrush(QColor(40, 100, 200));
             p.drawRect(1, 2, 13, 3);
         }},
        {"system-run",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 150, 40));
             p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
         }},
        {"help-contents", [](QPainter& p) { DrawCircleMark(p, QColor(40, 100, 200), "?"); }},
        {"help-about", [](QPainter& p) { DrawCircleMark(p, QColor(40, 130, 180), "i"); }},
        {"application-exit", DrawCross},
        {"edit-copy",
         [](QPainter& p) {
             p.setPen(QPen(QColor(110, 80, 40), 1));
             p.setBrush(QColor(190, 150, 90));
             p.drawRect(2, 2, 12, 13);
             p.setPen(QPen(QColor(90, 90, 90), 1));
             p.setBrush(Qt::white);
             p.drawRect(4, 4, 8, 9);
             p.drawLine(6, 7, 10, 7);
             p.drawLine(6, 10, 10, 10);
         }},
        {"color-fill",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             const std::array<QColor, 4> colours{QColor(220, 50, 50), QColor(50, 170, 50),
                                                 QColor(50, 90, 220), QColor(240, 200, 40)};
             for (int i = 0; i < 4; ++i) {
                 p.setBrush(colours[i]);
                 // i % 2 picks the column and i / 2 the row, giving 7-wide squares at (1, 1), (8,
                 // 1), (1, 8) and (8, 8).
                 p.drawRect(1 + (i % 2) * 7, 1 + (i / 2) * 7, 7, 7);
             }
         }},
        {"image-x-generic", DrawPicture},
        {"system-shutdown",
         [](QPainter& p) {
             p.setPen(QPen(QColor(200, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
             p.setBrush(Qt::NoBrush);
             // Starting at 120° and sweeping 300° ends at 60°. This leaves a 60° gap at the top,
             // where the vertical stroke from (8, 1) to (8, 8) passes through.
             p.drawArc(QRectF(2, 3, 12, 12), 120 * 16, 300 * 16);
             p.drawLine(QPointF(8, 1), QPointF(8, 8));
         }},
    }};
    return catalogue;
}

// Draws the picture when a size is asked for, so icons that are never shown cost nothing.
class DrawnIconEngine : public QIconEngine {
  public:
    explicit DrawnIconEngine(Drawing draw) : draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Disabled icons are drawn at 40 % opacity instead of being greyed out.
        if (mode == QIcon::Disabled) painter->setOpacity(0.4);
        painter->translate(rect.topLeft());
        // The drawings use 16 x 16 units. For example, a 32 x 24 rect scales by 2 horizontally and
        // 1.5 vertically, so the picture fills the rect without keeping its aspect ratio.
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        draw_(*painter);
        // save and restore give the caller back its own transform, opacity and render hints.
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // Only the drawing function is copied, so clones share no mutable state.
    QIconEngine* clone() const override { return new DrawnIconEngine(draw_); }

  private:
    Drawing draw_;
};

// Looks the name up in the icon theme only when the icon is first drawn or measured:
// reading the theme's index takes milliseconds that the start-up does not need.
class ThemedOrDrawnEngine : public QIconEngine {
  public:
    ThemedOrDrawnEngine(QString name, Drawing draw)
        : name_(std::move(name)), draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Every request goes through Resolved, so the theme lookup happens on the first paint,
        // size query or name query, not when the icon is created.
        Resolved().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Resolved().pixmap(size, 1.0, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Resolved().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Resolved().availableSizes(mode, state);
    }

    QString iconName() override { return Resolved().name(); }

    // A clone starts unresolved and repeats the theme lookup itself on first use.
    QIconEngine* clone() const override { return new ThemedOrDrawnEngine(name_, draw_); }

  private:
    const QIcon& Resolved() {
        if (!resolved_) {
            const QIcon themed = QIcon::fromTheme(name_);
            // A null theme icon means the theme lacks the name, so the drawn picture takes its
            // place. The result is kept, so the lookup runs once per engine.
            resolved_ = themed.isNull() ? QIcon(new DrawnIconEngine(draw_)) : themed;
        }
        return *resolved_;
    }

    QString name_;
    Drawing draw_;
    std::optional<QIcon> resolved_;
};

QIcon ThemedOrDrawn(const QString& name, const Drawing& draw) {
    return QIcon(new ThemedOrDrawnEngine(name, draw));
}

void DrawApplication(QPainter& p) {
    // Two picture cards behind the front one: the carousel of pictures.
    p.setPen(QPen(QColor(90, 90, 90), 0.6));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(4, 0.5, 11, 9));
    p.drawRect(QRectF(2.5, 2, 11, 9));
    // The front picture moves 2.5 units down, so it sits below and left of the two cards, with its
    // frame reaching y 15.5.
    p.translate(0, 2.5);
    DrawPicture(p);
}

}  // namespace

QIcon ImageListIcon(int index) {
    // at() checks the index, so a negative or too-large index throws std::out_of_range; a negative
    // one first wraps to a huge size_t.
    const auto& [name, draw] = Catalogue().at(static_cast<size_t>(index));
    return ThemedOrDrawn(QString::fromLatin1(name), draw);
}

QIcon ApplicationIcon() {
    // Uses the theme icon of that name when the theme has one; otherwise it draws two picture
    // cards behind a landscape.
    return ThemedOrDrawn("motivkarussell", DrawApplication);
}
