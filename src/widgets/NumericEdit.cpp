#include "widgets/NumericEdit.h"

#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cmath>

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

}  // namespace

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent) {
    const QString separators = QRegularExpression::escape(DecimalSeparator() + ".");
    const QRegularExpression pattern(QStringLiteral("-?[0-9]*([%1][0-9]*)?").arg(separators));
    setValidator(new QRegularExpressionValidator(pattern, this));
}

double NumericEdit::value() const {
    QString number = text().trimmed();
    bool ok = false;
    double parsed = DisplayLocale().toDouble(number, &ok);
    if (!ok) {
        number.replace(DecimalSeparator(), QStringLiteral("."));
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
