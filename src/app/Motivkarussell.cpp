// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QMessageBox>

#include <cstdio>

#include "app/Guard.h"
#include "app/Language.h"
#include "app/ProgramCommand.h"
#include "app/TrayProgram.h"
#include "carousel/CarouselOptions.h"
#include "instance/InstanceCheck.h"
#include "instance/OneInstance.h"
#include "platform/Display.h"
#include "platform/Memory.h"
#include "platform/TerminationSignals.h"
#include "settings/AppPaths.h"
#include "settings/ListFile.h"
#include "shortcut/Installer.h"

namespace {

// Help and version need neither a display nor the settings, and touch no other copy.
bool AnswerInformationRequest(const QList<ProgramCommand>& commands) {
    QString text;
    if (commands.contains(ProgramCommand::Help))
        text = UsageText();
    else if (commands.contains(ProgramCommand::Version))
        text = VersionLine();
    else
        return false;
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return true;
}

int End(const StartEnding& ending) {
    if (!ending.message.isEmpty()) WriteToStderr(ending.message);
    return ending.status;
}

}  // namespace

int main(int argc, char* argv[]) {
    const InterfaceLanguage language = UserInterfaceLanguage();
    LoadTranslations(language);
    const QStringList arguments = GivenArguments();
    // A mistyped command must not pass for a plain start.
    if (const QStringList unknown = UnknownSwitches(arguments); !unknown.isEmpty())
        return End({ExitUnknownSwitch, UnknownSwitchesText(unknown)});
    const QList<ProgramCommand> commands = ProgramCommands(arguments);
    if (AnswerInformationRequest(commands)) return 0;

    platform::ReturnLargeBuffersToTheSystem();
    InitAppPaths();
    // Single instance: a second start of this program file hands over its command line
    // and ends here, as does "-quit" without a running copy; the first one installs the
    // component layer's hook.
    if (const std::optional<StartEnding> ending = EndingOfStart(OneInstanceStartup(), commands))
        return End(*ending);
    InstanceCheckStartup();

    // Qt would abort without a display; say which one is missing instead.
    if (const std::string problem = platform::DisplayProblem(); !problem.empty()) {
        WriteToStderr(QString::fromStdString(problem));
        return 1;
    }
    QApplication application(argc, argv);
    InstallTranslations(language);
    QApplication::setApplicationName(QStringLiteral("Motivkarussell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Motivkarussell"));
    QApplication::setDesktopFileName(QStringLiteral("motivkarussell"));
    // The window lives hidden in the tray: closing a message box must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Without the check two copies could write the same settings file.
    if (const QString failure = OneInstanceFailure(); !failure.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Motivkarussell"), failure);
        return ExitFailure;
    }
    // The list is read while the tray is set up, when start-up will read it: a start that
    // scans instead replaces the file. Not before Qt starts: its connection to the display
    // needs the other core for the display server.
    ListFilePrefetch listFile = StartReadsListFile(AppPaths().settingsFile)
                                    ? ListFilePrefetch(ListFilePath())
                                    : ListFilePrefetch();

    // kill, Ctrl+C and the end of the session end the program the ordinary way, saving
    // everything. They are watched before start-up: one that comes while start-up shows an
    // error box or scans the folder closes the box or cuts the scan short, and the program
    // ends once start-up is complete.
    TrayProgram* starting = nullptr;
    TrayProgram* complete = nullptr;
    bool endRequested = false;
    platform::WatchTerminationSignals([&] {
        endRequested = true;
        if (complete) {
            complete->Terminate();
        } else {
            CloseModalWidgets();
            if (starting) starting->Core().StopScanning();
        }
    });

    // The random generator is seeded here, before the first change.
    ProgramServices services = DefaultProgramServices();
    services.Core.LoadListFile = [&listFile](const QString& filePath, StringList& list,
                                             TextEncoding& encoding) {
        listFile.Load(filePath, list, encoding);
    };
    TrayProgram program(std::move(services));
    starting = &program;
    bool ended = false;
    QObject::connect(&program, &TrayProgram::ProgramEnds, &application, [&] {
        ended = true;
        // Every event loop ends, also those of boxes that would not close.
        QCoreApplication::exit(0);
    });
    program.Start();
    listFile.Release();
    complete = &program;
    if (endRequested) program.Terminate();
    program.RunCommands(commands);

    if (!ended) application.exec();
    if (!ended) program.Terminate();
    return program.ExitStatus();
}
