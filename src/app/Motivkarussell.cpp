#include <QApplication>
#include <QMessageBox>

#include "app/Hintergrundbildeinstellungsform.h"
#include "instance/InstanceCheck.h"
#include "instance/OneInstance.h"
#include "platform/TerminationSignals.h"
#include "settings/AppPaths.h"

int main(int argc, char* argv[]) {
    InitAppPaths();
    // Single instance: a second start of this program file hands over its command line
    // and ends here; the first one installs the component layer's hook.
    OneInstanceStartup();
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

    application.exec();
    // The loop may also end from outside (the session manager); the close still runs.
    if (!closed) window.close();
    return 0;
}
