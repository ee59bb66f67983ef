// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcut/Installer.h"

#include "platform/InstanceChannel.h"
#include "platform/ShellFolders.h"
#include "scan/FileAccess.h"
#include "scan/FileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {

// CSIDL numbers of the well-known folders behind the kinds that have one here.
QString BaseFolder(std::uint8_t kind, const QString& subFolder) {
    int csidl = -1;
    switch (kind) {
        case KindDesktop:
            csidl = 0;
            break;
        case KindStartMenu:
            csidl = 2;
            break;
        case KindAutostart:
            csidl = 7;
            break;
        case KindAnyFolder:
            return subFolder;
        default:  // quick launch, send-to and unknown kinds have no folder
            return {};
    }
    const QString folder = DecodeFileName(platform::SpecialFolderPath(csidl));
    // The menu and autostart folders are created on first use on Linux desktops; where
    // the Windows folders always exist, a fresh account may lack them.
    if (!folder.isEmpty() && kind != KindDesktop) CreateFolders(folder);
    return folder;
}

// "motivkarussell" gives "motivkarussell.desktop", "Mk.exe" gives "Mk.desktop".
QString EntryFileName(const QString& target) {
    QString name = FileNamePart(target);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) name.truncate(dot);
    return name + QStringLiteral(".desktop");
}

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

// The keys an entry shows in a desktop's lists besides its name; the name stands for them
// where none are given.
struct EntryLooks {
    QString comment;
    QString germanComment;
    QString icon;
};

QString EntryText(const QString& target, const QString& arguments, const QString& description,
                  const QString& workingFolder, const EntryLooks& looks = {}) {
    // An entry without a name is invalid; the program file's name stands in.
    const QString name = description.isEmpty() ? EntryFileName(target).chopped(8) : description;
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

void WriteShortcut(const QString& Target, std::uint8_t Kind, const QString& SubFolder,
                   const QString& WorkingFolder, const QString& Arguments,
                   const QString& Description, QString& LinkPath, const EntryLooks& looks) {
    const QString base = BaseFolder(Kind, SubFolder);
    if (base.isEmpty()) return;
    QString path = base + u'/';
    if (!SubFolder.isEmpty() && Kind != KindAnyFolder) path += SubFolder + u'/';
    path = QDir::cleanPath(path + EntryFileName(Target));

    const QString working = WorkingFolder.isEmpty() ? FolderPart(Target) : WorkingFolder;
    SaveFile file(path);
    if (file.open()) {
        const QByteArray text = EntryText(Target, Arguments, Description, working, looks).toUtf8();
        file.write(text.constData(), text.size());
        file.commit();  // a failed write is not reported; the old entry then stays
    }
    LinkPath = path;
}

}  // namespace

void CreateShellShortcut(const QString& Target, std::uint8_t Kind, const QString& SubFolder,
                         const QString& WorkingFolder, const QString& Arguments,
                         const QString& Description, QString& LinkPath) {
    WriteShortcut(Target, Kind, SubFolder, WorkingFolder, Arguments, Description, LinkPath, {});
}

void CreateAutostartShortcut(const QString& Title, const QString& ProgramPath,
                             const QString& Arguments) {
    // Written in both languages, as the session may later run in the other one.
    const EntryLooks looks{
        .comment = QStringLiteral("Changes the desktop wallpaper from a folder of pictures, "
                                  "starting with the session"),
        .germanComment = QStringLiteral("Wechselt das Hintergrundbild mit Bildern aus einem "
                                        "Verzeichnis, ab dem Start der Sitzung"),
        .icon = QStringLiteral("motivkarussell"),
    };
    QString linkPath;
    WriteShortcut(ProgramPath, KindAutostart, QString(), QString(), Arguments, Title, linkPath,
                  looks);
}

QStringList GivenArguments() {
    QStringList arguments;
    for (const std::string& argument : platform::ProcessArguments())
        arguments << QFile::decodeName(QByteArray::fromStdString(argument));
    return arguments.mid(1);
}

bool IsRegSwitch(const QStringList& arguments) {
    if (arguments.size() != 1) return false;
    QString lowered = arguments.front();
    for (QChar& c : lowered) {
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lowered == QLatin1String("-reg");
}

void HandleRegSwitch(const QStringList& arguments, const QString& Title,
                     const QString& ProgramPath) {
    if (IsRegSwitch(arguments))
        CreateAutostartShortcut(Title, ProgramPath, QStringLiteral("-auto"));
}

QString AutostartConfirmationText() {
    return QCoreApplication::translate("Installer",
                                       "Eine Verknüpfung im Autostartmenü wurde angelegt.\n"
                                       "Der Motivkarussell startet automatisch beim nächsten "
                                       "Windows Start");
}
