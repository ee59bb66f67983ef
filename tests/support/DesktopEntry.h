// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Reading a desktop entry's values the way desktops do, for tests of the entries written.
namespace testsupport {

// The string-value escapes of the desktop-entry format: \s \n \t \r \\.
inline QString UnescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        out += next == u's'   ? QChar(u' ')
               : next == u'n' ? QChar(u'\n')
               : next == u't' ? QChar(u'\t')
               : next == u'r' ? QChar(u'\r')
                              : next;
    }
    return out;
}

// The Exec rules: blanks separate arguments, double quotes group them, and within quotes
// a backslash takes the next character literally; "%%" is a literal percent sign.
inline QStringList ParseExec(const QString& escaped) {
    const QString exec = UnescapeValue(escaped);
    QStringList arguments;
    QString current;
    bool inArgument = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u' ') {
            if (inArgument) arguments.append(current);
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            inArgument = true;
            for (++i; i < exec.size() && exec[i] != u'"'; ++i) {
                if (exec[i] == u'\\' && i + 1 < exec.size()) ++i;
                current += exec[i];
            }
        } else {
            inArgument = true;
            current += c;
        }
    }
    if (inArgument) arguments.append(current);
    for (QString& argument : arguments) argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

}  // namespace testsupport
