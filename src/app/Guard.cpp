#include "app/Guard.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

void ShowMessageBox(QWidget* parent, MessageBoxKind kind, const QString& text) {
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

void SetMessageBoxHookForTesting(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

bool RunGuarded(QWidget* parent, const std::function<void()>& handler) {
    QString failure;
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("Unbekannter Fehler");
    }
    // The box runs its own event loop; it is shown outside the catch block so that a
    // nested handler failing meanwhile cannot meet a half-unwound exception.
    ShowMessageBox(parent, MessageBoxKind::Error, failure);
    return false;
}
