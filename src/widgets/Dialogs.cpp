#include "widgets/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

Dialogs*& Installed() {
    static Dialogs* installed = nullptr;
    return installed;
}

}  // namespace

void Dialogs::ShowMessage(QWidget* parent, MessageBoxKind kind, const QString& text) {
    const QString title = QApplication::applicationDisplayName();
    if (kind == MessageBoxKind::Error)
        QMessageBox::critical(parent, title, text);
    else
        QMessageBox::information(parent, title, text);
}

std::optional<QColor> Dialogs::ChooseColour(QWidget* parent, const QColor& initial) {
    QColorDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

QString Dialogs::ChooseFolder(QWidget* parent, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, QString(), start);
}

Dialogs& CurrentDialogs() {
    static Dialogs real;
    return Installed() ? *Installed() : real;
}

void SetDialogsForTesting(Dialogs* dialogs) {
    Installed() = dialogs;
}
