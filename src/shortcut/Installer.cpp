// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcut/Installer.h"

#include "shortcut/ShortcutFile.h"

#include "platform/Process.h"
#include "platform/ShellFolders.h"
#include "scan/AsciiCase.h"
#include "scan/FileAccess.h"
#include "scan/FileName.h"

#include <QCoreApplication>
#include <QDir>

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

// False when nothing was written.
bool WriteShortcut(const QString& Target, std::uint8_t Kind, const QString& SubFolder,
                   const QString& WorkingFolder, const QString& Arguments,
                   const QString& Description, QString& LinkPath, const ShortcutLooks& looks) {
    const QString base = BaseFolder(Kind, SubFolder);
    if (base.isEmpty()) return false;
    QString path = base + u'/';
    if (!SubFolder.isEmpty() && Kind != KindAnyFolder) path += SubFolder + u'/';
    path = QDir::cleanPath(path + ShortcutFileName(Target));

    const QString working = WorkingFolder.isEmpty() ? FolderPart(Target) : WorkingFolder;
    LinkPath = path;
    return WriteShortcutFile(path, Target, Arguments, Description, working, looks);
}

}  // namespace

void CreateShellShortcut(const QString& Target, std::uint8_t Kind, const QString& SubFolder,
                         const QString& WorkingFolder, const QString& Arguments,
                         const QString& Description, QString& LinkPath) {
    WriteShortcut(Target, Kind, SubFolder, WorkingFolder, Arguments, Description, LinkPath, {});
}

bool CreateAutostartShortcut(const QString& Title, const QString& ProgramPath,
                             const QString& Arguments) {
    // Written in both languages, as the session may later run in the other one.
    const ShortcutLooks looks{
        .comment = QStringLiteral("Changes the desktop wallpaper from a folder of pictures, "
                                  "starting with the session"),
        .germanComment = QStringLiteral("Wechselt das Hintergrundbild mit Bildern aus einem "
                                        "Verzeichnis, ab dem Start der Sitzung"),
        .icon = QStringLiteral("motivkarussell"),
    };
    QString linkPath;
    return WriteShortcut(ProgramPath, KindAutostart, QString(), QString(), Arguments, Title,
                         linkPath, looks);
}

QStringList GivenArguments() {
    QStringList arguments;
    for (const std::string& argument : platform::ProcessArguments())
        arguments << DecodeFileName(argument);
    return arguments.mid(1);
}

bool IsRegSwitch(const QStringList& arguments) {
    if (arguments.size() != 1) return false;
    return LowerAsciiLetters(arguments.front()) == QLatin1String("-reg");
}

QString AutostartFailureText() {
    return QCoreApplication::translate(
        "Installer", "Die Verknüpfung im Autostartmenü konnte nicht angelegt werden.");
}

QString AutostartConfirmationText() {
    return QCoreApplication::translate("Installer",
                                       "Eine Verknüpfung im Autostartmenü wurde angelegt.\n"
                                       "Der Motivkarussell startet automatisch beim nächsten "
                                       "Windows Start");
}
