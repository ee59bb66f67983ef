#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <cstdio>

#include "app/Hintergrundbildeinstellungsform.h"
#include "app/ProgramCommand.h"
#include "instance/InstanceCheck.h"
#include "instance/OneInstance.h"
#include "platform/TerminationSignals.h"
#include "settings/AppPaths.h"

namespace {

// The arguments as the user gave them, before Qt takes its own out.
QStringList UserArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}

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

}  // namespace

int main(int argc, char* argv[]) {
    const QList<ProgramCommand> commands = ProgramCommands(UserArguments(argc, argv));
    if (AnswerInformationRequest(commands)) return 0;

    InitAppPaths();
    // Single instance: a second start of this program file hands over its command line
    // and ends here; the first one installs the component layer's hook.
    OneInstanceStartup();
    // No copy was running: there is nothing to end.
    if (commands.contains(ProgramCommand::Quit)) return 0;
    InstanceCheckStartup();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Motivkarussell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Motivkarussell"));
    QApplication::setDesktopFileName(QStringLiteral("motivkarussell"));
    // The window lives hidden in the tray: closing a message box must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Without the check two copies could write the same settings file.
    if (const QString failure = OneInstanceFailure(); !failure.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Motivkarussell"), failure);
        return 1;
    }

    // The random generator is seeded here, before the window exists.
    Thintergrundbildeinstellungen window(DefaultWindowServices());
    bool closed = false;
    QObject::connect(&window, &Thintergrundbildeinstellungen::ProgramEnds, &application, [&] {
        closed = true;
        QCoreApplication::quit();
    });
    // kill, Ctrl+C and the end of the session close the window the ordinary way.
    platform::WatchTerminationSignals([&window] { window.close(); });
    window.RunCommands(commands);

    application.exec();
    // The loop may also end from outside (the session manager); the close still runs.
    if (!closed) window.close();
    return 0;
}
