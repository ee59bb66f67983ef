// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceCheck.h"

#include "instance/OneInstance.h"
#include "platform/WindowActivation.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

TInstanceCheck* registered = nullptr;

bool IsMinimised(const QWindow* window) {
    return window->windowStates().testFlag(Qt::WindowMinimized);
}

QList<QWindow*> VisibleTopLevelWindows() {
    QList<QWindow*> windows;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowType type = window->type();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog)) {
            windows.append(window);
        }
    }
    return windows;
}

// Undoes a minimise of the whole application.
void RestoreApplication() {
    for (QWindow* window : VisibleTopLevelWindows()) {
        if (IsMinimised(window))
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    }
}

}  // namespace

TInstanceCheck::TInstanceCheck(QObject* owner) : QObject(owner) {
    if (registered) {
        throw ECreateError(QString::asprintf("Es kann nur ein einziges %s-Objekt erstellt werden",
                                             staticMetaObject.className())
                               .toStdString());
    }
    registered = this;
}

TInstanceCheck::~TInstanceCheck() {
    if (registered == this) registered = nullptr;
}

void TInstanceCheck::HandleNewInstance(std::uint32_t ProcessId, const QString& CommandLine,
                                       bool& Allow, OutcomeReply& Outcome) {
    if (!OnNewInstance) return;
    StringList Params;
    SplitCommandLine(CommandLine, Params);
    OnNewInstance(this, ProcessId, Params, Allow, Outcome);
    if (Allow || !BringToFrontWhenRefused) return;
    RestoreApplication();
    // During the main window's own creation there is none on screen yet: nothing to raise.
    QWindow* window = MainWindow ? MainWindow() : nullptr;
    if (!window) {
        const QList<QWindow*> visible = VisibleTopLevelWindows();
        if (!visible.isEmpty()) window = visible.front();
    }
    if (window && window->isVisible()) ForceForegroundWindow(window);
}

void InstanceCheckStartup() {
    NewInstanceHook = DispatchNewInstance;
}

void DispatchNewInstance(std::uint32_t ProcessId, const QString& CommandLine, bool& Allow,
                         OutcomeReply& Outcome) {
    if (!registered) {
        Allow = true;
        return;
    }
    Allow = false;
    registered->HandleNewInstance(ProcessId, CommandLine, Allow, Outcome);
}

void SplitCommandLine(const QString& text, StringList& list) {
    const auto blank = [&](qsizetype i) { return text[i] == u' ' || text[i] == u'\t'; };
    qsizetype at = 0;
    for (;;) {
        while (at < text.size() && blank(at)) ++at;
        if (at == text.size()) return;
        QString item;
        bool inQuotes = false;
        while (at < text.size() && (inQuotes || !blank(at))) {
            if (text[at] == u'\\') {
                const qsizetype start = at;
                while (at < text.size() && text[at] == u'\\') ++at;
                const qsizetype run = at - start;
                const bool beforeQuote = at < text.size() && text[at] == u'"';
                item += QString(beforeQuote ? run / 2 : run, u'\\');
                // An odd run escapes the quote; after an even one it opens or closes.
                if (beforeQuote && run % 2 == 1) {
                    item += u'"';
                    ++at;
                }
            } else if (text[at] == u'"') {
                // Inside quotes, "" is one quote and the quotes go on (the MSVC runtime's rule).
                if (inQuotes && at + 1 < text.size() && text[at + 1] == u'"') {
                    item += u'"';
                    ++at;
                } else {
                    inQuotes = !inQuotes;
                }
                ++at;
            } else {
                item += text[at++];
            }
        }
        list.Add(item);
    }
}

bool ForceForegroundWindow(QWindow* window) {
    if (!window) return false;
    if (IsMinimised(window)) window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    // No shortcut for a window Qt believes active: Qt learns of a focus change late, and
    // asking again costs nothing.
    window->raise();
    window->requestActivate();
    // Window managers refuse an application's own request to take the focus from another
    // program; the task-bar kind of request is granted (without a window manager the
    // application's own request above suffices).
    platform::ActivateWindow(window->winId());
    return window->isActive();
}
