// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/NumericEdit.h"

#include <QLocale>
#include <QValidator>
#include <cmath>
#include <utility>

namespace {

// The user's locale without thousands separators, which the edit does not accept.
QLocale DisplayLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

QString DecimalSeparator() {
    return QLocale().decimalPoint();
}

// Either one is a decimal separator whatever the locale: a German user under an English
// locale types "0,05" and means five hundredths.
const QLatin1String kTypedSeparators(",.");

// An optional leading "-", ASCII digits and at most one separator. Scanned by hand: a
// regular expression would load and compile the expression engine at start-up, when the
// settings first fill the edit.
class DecimalTextValidator : public QValidator {
  public:
    DecimalTextValidator(QString separators, QObject* parent)
        : QValidator(parent), separators_(std::move(separators)) {}

    State validate(QString& text, int&) const override {
        bool separatorSeen = false;
        for (qsizetype at = 0; at < text.size(); ++at) {
            const QChar ch = text[at];
            if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ||
                (at == 0 && ch == QLatin1Char('-')))
                continue;
            if (separatorSeen || !separators_.contains(ch)) return Invalid;
            separatorSeen = true;
        }
        return Acceptable;
    }

  private:
    QString separators_;
};

}  // namespace

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new DecimalTextValidator(DecimalSeparator() + kTypedSeparators, this));
}

double NumericEdit::value() const {
    QString number = text().trimmed();
    bool ok = false;
    double parsed = DisplayLocale().toDouble(number, &ok);
    if (!ok) {
        number.replace(DecimalSeparator(), QStringLiteral("."));
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        parsed = QLocale::c().toDouble(number, &ok);
    }
    return ok && std::isfinite(parsed) ? parsed : 0.0;
}

void NumericEdit::setValue(double value) {
    if (!std::isfinite(value)) return;
    setText(DisplayLocale().toString(value, 'f', 2));
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    setValue(value());
    emit exited();
}
