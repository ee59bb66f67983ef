// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// An edit for a folder path with a browse button beside it, which Tab reaches after the
// edit. Typing completes
// folder names (folders only); the button opens a folder picker that starts at
// the current path. When disabled, edit and button are disabled and the edit
// is drawn greyed.
class FolderPathEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)

  public:
    explicit FolderPathEdit(QWidget* parent = nullptr);

    // The text of the edit with "/" separators; the edit shows the platform's own. No
    // separator is added or removed.
    QString path() const;
    void setPath(const QString& path);

    QLineEdit* LineEdit() const { return edit_; }
    QToolButton* BrowseButton() const { return button_; }

  signals:
    // The path changed, by typing, by the picker or by setPath.
    void pathChanged(const QString& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Browse();

    QLineEdit* edit_;
    QToolButton* button_;
};
