// SPDX-License-Identifier: GPL-3.0-or-later
// Windows asks a program to end through its console (Ctrl+C, Ctrl+Break, closing the
// console) and, at the end of the session, through WM_QUERYENDSESSION, which Qt turns into
// commitDataRequest.
#include "platform/TerminationSignals.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <windows.h>

namespace platform {
namespace {

std::function<void()>* g_onSignal = nullptr;
HANDLE g_handled = nullptr;

constexpr DWORD kSaveWaitMs = 4000;

// Runs on a thread of its own: the request goes to the event loop. For the events after
// which the system ends the process once this returns, it waits for the saving first.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !g_onSignal) return FALSE;
    QMetaObject::invokeMethod(
        application,
        [] {
            (*g_onSignal)();
            SetEvent(g_handled);
        },
        Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(g_handled, kSaveWaitMs);
    return TRUE;
}

}  // namespace

void WatchTerminationSignals(std::function<void()> onSignal) {
    g_onSignal = new std::function<void()>(std::move(onSignal));
    g_handled = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(application, &QGuiApplication::commitDataRequest, application,
                         [] { (*g_onSignal)(); });
    }
}

}  // namespace platform
