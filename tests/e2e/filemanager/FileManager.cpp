// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QStringList>

#include <cstdio>

// Stands in for a file manager on the session bus (Nautilus, Dolphin, Thunar ...): it owns
// org.freedesktop.FileManager1 and prints each ShowItems request ("ShowItems <uri> ..."),
// so that a test sees which file the program asked to show.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

  public slots:
    void ShowItems(const QStringList& uris, const QString&) {
        std::printf("ShowItems %s\n", qPrintable(uris.join(QLatin1Char(' '))));
        std::fflush(stdout);
    }
    void ShowFolders(const QStringList&, const QString&) {}
    void ShowItemProperties(const QStringList&, const QString&) {}
};

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FileManager manager;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        std::fprintf(stderr, "file_manager: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}

#include "FileManager.moc"
