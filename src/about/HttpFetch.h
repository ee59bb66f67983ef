// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// Blocking HTTP requests for the update check: each waits in a local event loop, so the
// dialog keeps painting. Redirects are followed but never from HTTPS down to plain HTTP;
// a transfer without data for timeoutMs, a body above maxBytes and any final status other
// than success raise std::runtime_error with a readable text.
class HttpFetch {
  public:
    HttpFetch(QNetworkAccessManager& manager, int timeoutMs);

    // The length the response declares, or -1 when it declares none.
    qint64 Head(const QUrl& url);

    // The body; progress receives the number of bytes arrived so far.
    QByteArray Get(const QUrl& url, qint64 maxBytes, const std::function<void(qint64)>& progress);

  private:
    QNetworkAccessManager& manager_;
    int timeoutMs_;
};
