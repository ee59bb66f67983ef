// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/HintText.h"

#include <QWidget>

QString BalloonTooltip(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    const QString title = bar < 0 ? hint : hint.left(bar);
    QString html = QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped());
    if (bar >= 0) {
        // Blanks are kept as they stand ("| Gibt ..."), as the plain text shows them.
        html += QStringLiteral("<br><span style=\"white-space:pre-wrap\">%1</span>")
                    .arg(hint.mid(bar + 1).toHtmlEscaped());
    }
    return html;
}

QString PlainHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return (bar < 0 ? hint : hint.mid(bar + 1)).trimmed();
}

void SetHint(QWidget* widget, const QString& hint) {
    widget->setProperty("hint", hint);
    widget->setToolTip(BalloonTooltip(hint));
    widget->setAccessibleDescription(PlainHint(hint));
}
