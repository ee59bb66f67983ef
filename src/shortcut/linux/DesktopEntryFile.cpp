// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcut/ShortcutFile.h"

#include <QProcess>

#include "scan/FileAccess.h"

namespace {

// The escapes every string value of a desktop entry needs.
QString EscapeValue(const QString& value) {
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
            case u'\\':
                out += QStringLiteral("\\\\");
                break;
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            case u'\t':
                out += QStringLiteral("\\t");
                break;
            case u'\r':
                out += QStringLiteral("\\r");
                break;
            default:
                out += c;
        }
    }
    if (out.startsWith(u' ')) out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

// One argument of the Exec key, quoted when it holds a reserved character; within
// quotes '"', '`', '$' and '\' take a backslash. '%' is doubled (field codes).
QString QuoteExecArgument(const QString& argument, bool alwaysQuote) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = alwaysQuote || argument.isEmpty();
    QString body;
    for (const QChar c : argument) {
        if (reserved.contains(c)) quote = true;
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') body += u'\\';
        body += c;
    }
    body.replace(u'%', QStringLiteral("%%"));
    return quote ? u'"' + body + u'"' : body;
}

QString ExecLine(const QString& target, const QString& arguments) {
    QString exec = QuoteExecArgument(target, true);
    for (const QString& argument : QProcess::splitCommand(arguments)) {
        exec += u' ' + QuoteExecArgument(argument, false);
    }
    return exec;
}

QString EntryText(const QString& target, const QString& arguments, const QString& description,
                  const QString& workingFolder, const ShortcutLooks& looks) {
    // An entry without a name is invalid; the program file's name stands in.
    const QString name = description.isEmpty() ? ProgramStem(target) : description;
    const QString comment = looks.comment.isEmpty() ? description : looks.comment;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + EscapeValue(name) + u'\n';
    text += QStringLiteral("Comment=") + EscapeValue(comment) + u'\n';
    if (!looks.germanComment.isEmpty())
        text += QStringLiteral("Comment[de]=") + EscapeValue(looks.germanComment) + u'\n';
    if (!looks.icon.isEmpty()) text += QStringLiteral("Icon=") + EscapeValue(looks.icon) + u'\n';
    text += QStringLiteral("Exec=") + EscapeValue(ExecLine(target, arguments)) + u'\n';
    text += QStringLiteral("Path=") + EscapeValue(workingFolder) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    return text;
}

}  // namespace

QString ShortcutExtension() {
    return QStringLiteral(".desktop");
}

bool WriteShortcutFile(const QString& path, const QString& target, const QString& arguments,
                       const QString& description, const QString& workingFolder,
                       const ShortcutLooks& looks) {
    SaveFile file(path);
    if (!file.open()) return false;
    const QByteArray text =
        EntryText(target, arguments, description, workingFolder, looks).toUtf8();
    file.write(text.constData(), text.size());
    return file.commit();  // a failed write leaves the old entry
}
