// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScreenWatch.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

void WatchGeometry(QScreen* screen, QObject* context, const std::function<void()>& changed) {
    QObject::connect(screen, &QScreen::geometryChanged, context, [changed] { changed(); });
}

}  // namespace

void WatchScreens(QObject* context, const std::function<void()>& changed) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) return;
    for (QScreen* screen : QGuiApplication::screens()) WatchGeometry(screen, context, changed);
    QObject::connect(application, &QGuiApplication::screenAdded, context,
                     [context, changed](QScreen* screen) {
                         WatchGeometry(screen, context, changed);
                         changed();
                     });
    QObject::connect(application, &QGuiApplication::screenRemoved, context,
                     [changed] { changed(); });
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, context,
                     [changed] { changed(); });
}
