// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/HttpFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <stdexcept>

namespace {

// HEAD and GET build their requests here with the same headers. The redirect policy refuses a step
// down from HTTPS to HTTP. The transfer timeout aborts a reply that receives nothing for
// timeoutMs.
QNetworkRequest MakeRequest(const QUrl& url, int timeoutMs) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept",
                         "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    return request;
}

[[noreturn]] void Fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

// deleteLater defers the deletion until control returns to the event loop, instead of deleting the
// reply while its signals may still be in dispatch.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Waits for the reply; limitExceeded is set by whoever aborted it for being too large.
void Finish(QNetworkReply& reply, const bool& limitExceeded, qint64 maxBytes, int timeoutMs) {
    // An already finished reply has emitted finished before the connect, so waiting for it would
    // never end.
    if (!reply.isFinished()) {
        QEventLoop loop;
        QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QString address = reply.request().url().toDisplayString();
    // This check must come before the error checks. The abort in Get also produces
    // OperationCanceledError, which would otherwise be reported as a timeout.
    if (limitExceeded)
        Fail(
            QStringLiteral("The answer of %1 is larger than %2 bytes.").arg(address).arg(maxBytes));
    // The transfer timeout aborts the reply, which then reports a cancellation.
    if (reply.error() == QNetworkReply::OperationCanceledError)
        Fail(QStringLiteral("No data from %1 for %2 ms: the transfer was stopped.")
                 .arg(address)
                 .arg(timeoutMs));
    if (reply.error() != QNetworkReply::NoError) Fail(reply.errorString());
    // A missing status attribute reads as 0, so a reply that is not HTTP is also rejected, with
    // the text "HTTP 0".
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        Fail(QStringLiteral("HTTP %1 %2 from %3")
                 .arg(status)
                 .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                      address));
}

}  // namespace

HttpFetch::HttpFetch(QNetworkAccessManager& manager, int timeoutMs)
    : manager_(manager), timeoutMs_(timeoutMs) {}

qint64 HttpFetch::Head(const QUrl& url) {
    const ReplyPtr reply(manager_.head(MakeRequest(url, timeoutMs_)));
    // HEAD has no body, so there is no limit to exceed and maxBytes is 0.
    const bool limitExceeded = false;
    Finish(*reply, limitExceeded, 0, timeoutMs_);
    // Without a Content-Length header the QVariant is invalid, which gives -1.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

QByteArray HttpFetch::Get(const QUrl& url, qint64 maxBytes,
                          const std::function<void(qint64)>& progress) {
    const ReplyPtr reply(manager_.get(MakeRequest(url, timeoutMs_)));
    bool limitExceeded = false;
    QNetworkReply* raw = reply.get();
    // The lambda holds references to locals of Get. It is called from Finish's event loop, while
    // those locals still exist.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [&limitExceeded, raw, maxBytes, &progress](qint64 received, qint64 total) {
                         if (limitExceeded) return;
                         // total is -1 when no length is declared, so then only received can trip
                         // the check. With maxBytes 1000 and a declared total of 5000, the first
                         // progress signal aborts before the body arrives. Later signals are
                         // ignored once the flag is set.
                         if (received > maxBytes || total > maxBytes) {
                             limitExceeded = true;
                             raw->abort();
                             return;
                         }
                         progress(received);
                     });
    Finish(*reply, limitExceeded, maxBytes, timeoutMs_);
    // Nothing has been read from the reply before, so this returns the whole body.
    return reply->readAll();
}
