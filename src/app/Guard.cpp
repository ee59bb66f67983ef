#include "app/Guard.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

#include "app/DesktopNotification.h"

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

bool& ErrorBoxOpen() {
    static bool open = false;
    return open;
}

void WriteToStderr(const QString& text) {
    std::fprintf(stderr, "motivkarussell: %s\n", text.toLocal8Bit().constData());
}

void Show(QWidget* parent, MessageBoxKind kind, const QString& text) {
    if (Hook()) {
        Hook()(kind, text);
        return;
    }
    const QString title = QApplication::applicationDisplayName();
    if (kind == MessageBoxKind::Error)
        QMessageBox::critical(parent, title, text);
    else
        QMessageBox::information(parent, title, text);
}

}  // namespace

void ShowMessageBox(QWidget* parent, MessageBoxKind kind, const QString& text) {
    if (kind != MessageBoxKind::Error) {
        Show(parent, kind, text);
        return;
    }
    // Timed changes go on while a box is open; a picture that fails at every tick would
    // otherwise pile up one box on another.
    if (ErrorBoxOpen()) {
        WriteToStderr(text);
        return;
    }
    ErrorBoxOpen() = true;
    Show(parent, kind, text);
    ErrorBoxOpen() = false;
}

void SetMessageBoxHookForTesting(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

std::optional<QString> FailureOf(const std::function<void()>& work) {
    try {
        work();
        return std::nullopt;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

void ReportWithoutBox(const QString& text) {
    WriteToStderr(text);
    ShowDesktopNotification(QApplication::applicationDisplayName(), text, 0,
                            NotificationDelivery::WaitForBus);
}

void CloseModalWidgets() {
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (!modal->close()) break;
    }
}

bool RunGuarded(QWidget* parent, const std::function<void()>& handler) {
    // The box runs its own event loop; it is shown outside the catch block so that a
    // nested handler failing meanwhile cannot meet a half-unwound exception.
    const std::optional<QString> failure = FailureOf(handler);
    if (!failure) return true;
    ShowMessageBox(parent, MessageBoxKind::Error, *failure);
    return false;
}
