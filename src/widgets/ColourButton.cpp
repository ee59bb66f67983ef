#include "widgets/ColourButton.h"

#include <QPainter>
#include <QStyleOptionButton>

ColourButton::ColourButton(QWidget* parent) : QPushButton(parent) {}

void ColourButton::setColour(const QColor& colour) {
    if (!colour.isValid()) return;
    QColor opaque = colour.toRgb();
    opaque.setAlpha(255);
    if (opaque == colour_) return;
    colour_ = opaque;
    update();
    emit colourChanged(colour_);
}

quint32 ColourButton::ToColorRef(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return static_cast<quint32>(rgb.red()) | static_cast<quint32>(rgb.green()) << 8 |
           static_cast<quint32>(rgb.blue()) << 16;
}

QColor ColourButton::FromColorRef(quint32 value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void ColourButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QRect swatch = contents.adjusted(3, 3, -3, -3);
    if (swatch.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setBrush(colour_);
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
