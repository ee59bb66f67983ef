// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// A push button whose picture stands a fixed distance from its left edge, the caption
// centred in the rest, as the window's buttons with pictures show them.
class ImageButton : public QPushButton {
    Q_OBJECT
  public:
    ImageButton(const QIcon& icon, const QString& text, int imageLeft, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int imageLeft_;
};
