// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Errors that come while an error box is open reach the user as desktop notifications:
// the first at once, then at most one per gap, which names the last error held back and
// counts the others. Nothing is lost and nothing floods the desktop.
class ErrorNotifications : public QObject {
    Q_OBJECT
  public:
    using Send = std::function<void(const QString& text)>;

    ErrorNotifications(Send send, int gapMs, QObject* parent = nullptr);

    void Report(const QString& text);

  private:
    void SendHeldBack();

    Send send_;
    QTimer gap_;
    QString last_;
    int heldBack_ = 0;
};
