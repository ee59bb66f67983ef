// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ColourButton.h"

#include <QPainter>
#include <QStyleOptionButton>

ColourButton::ColourButton(QWidget* parent) : QPushButton(parent) {}

// The colour is stored as opaque RGB, so an equal colour given in another spec or with another
// alpha neither repaints nor emits.
void ColourButton::setColour(const QColor& colour) {
    if (!colour.isValid()) return;
    QColor opaque = colour.toRgb();
    opaque.setAlpha(255);
    if (opaque == colour_) return;
    colour_ = opaque;
    update();
    emit colourChanged(colour_);
}

void ColourButton::paintEvent(QPaintEvent* event) {
    // The style draws the button first; the swatch goes on top, inset 3 pixels inside the contents
    // rect, outlined in the button text colour.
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
