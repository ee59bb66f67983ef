// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QUrl>

namespace platform {
namespace {

// "file://" and the path's bytes, percent-encoded: also a name that is not UTF-8 reaches
// the file manager as the same file.
QString FileUri(const std::filesystem::path& file) {
    return QStringLiteral("file://") +
           QString::fromLatin1(QUrl::toPercentEncoding(QByteArray::fromStdString(file.native()),
                                                       QByteArrayLiteral("/")));
}

}  // namespace

void ShowFileInFileManager(const std::filesystem::path& file, std::function<void()> unavailable) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        unavailable();
        return;
    }
    // Nautilus, Nemo, Caja, Dolphin and Thunar offer it, started by the bus when needed.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{FileUri(file)} << QString();
    // Not waited for: a file manager that the bus starts first may take seconds to answer.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, unavailable = std::move(unavailable)] {
                         watcher->deleteLater();
                         if (watcher->isError()) unavailable();
                     });
}

}  // namespace platform
