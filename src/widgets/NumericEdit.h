// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

// An edit for a decimal number, shown with two decimals in the user's locale
// (German: "2,50"). No minimum or maximum. Typing is limited to an optional
// leading "-", digits and one decimal separator: the locale's own, "," or "." in
// every locale; the text is shown with two decimals again when the edit loses the focus.
class NumericEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)

  public:
    explicit NumericEdit(QWidget* parent = nullptr);

    // The number in the text: an empty or unreadable text (a lone "-") is 0; the
    // user's decimal separator is read, and "," and "." as well.
    double value() const;
    // Shows the number rounded to two decimals; infinity and NaN leave the text as it is.
    void setValue(double value);

  signals:
    // The edit lost the input focus, after the text was shown with two decimals.
    void exited();

  protected:
    void focusOutEvent(QFocusEvent* event) override;
};
