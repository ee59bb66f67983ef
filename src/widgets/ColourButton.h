// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPushButton>

// A push button that shows its colour as a filled swatch. Choosing a colour is
// left to the owner: connect to clicked(), run a QColorDialog, call setColour().
// The settings file's 0x00BBGGRR form is converted by wallpaper/Colour.h.
class ColourButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY colourChanged)

  public:
    explicit ColourButton(QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    // The colour is kept opaque; an invalid colour is ignored.
    void setColour(const QColor& colour);

  signals:
    void colourChanged(const QColor& colour);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_ = Qt::black;
};
