// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ImageButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

ImageButton::ImageButton(const QIcon& icon, const QString& text, int imageLeft, QWidget* parent)
    : QPushButton(icon, text, parent), imageLeft_(imageLeft) {}

void ImageButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The frame and the focus mark come from the style; picture and caption are placed here.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QSize size = iconSize();
    const int shift =
        isDown() ? style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this) : 0;
    const QRect picture(imageLeft_, (height() - size.height()) / 2 + shift, size.width(),
                        size.height());
    icon().paint(&painter, picture, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect caption = rect().adjusted(picture.right() + 1, shift, -2, shift);
    painter.drawItemText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                         text(), QPalette::ButtonText);
}
