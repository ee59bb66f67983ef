#pragma once

#include <QColor>
#include <QPushButton>

// A push button that shows its colour as a filled swatch. Choosing a colour is
// left to the owner: connect to clicked(), run a QColorDialog, call setColour().
// The colour is a QColor; ToColorRef/FromColorRef convert it to and from the
// 32-bit form 0x00BBGGRR (red in the lowest byte) that the settings file keeps.
class ColourButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY colourChanged)

  public:
    explicit ColourButton(QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    // The colour is kept opaque; an invalid colour is ignored.
    void setColour(const QColor& colour);

    static quint32 ToColorRef(const QColor& colour);
    // The highest byte is ignored.
    static QColor FromColorRef(quint32 value);

  signals:
    void colourChanged(const QColor& colour);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_ = Qt::black;
};
