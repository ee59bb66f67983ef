// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QUrl>

#include <memory>
#include <vector>

class QTcpSocket;

// A tiny HTTP/1.1 server on loopback, run by the test's own event loop. Every answer
// closes the connection.
class HttpTestServer {
  public:
    struct Route {
        int status = 200;
        QByteArray body;
        bool declareLength = true;  // without it the body ends when the connection closes
        QByteArray location;        // for redirects
        bool stall = false;         // read the request, then never answer

        static Route Body(QByteArray body, bool declareLength = true);
        static Route Redirect(int status, QByteArray location);
        static Route Stall();
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
    };

    HttpTestServer();
    ~HttpTestServer();

    void Serve(const QByteArray& path, Route route);
    QUrl Url(const QByteArray& path) const;
    const QList<Request>& Requests() const { return requests_; }
    QList<QByteArray> RequestLines() const;  // "HEAD /x" ...

  private:
    void Answer(QTcpSocket* socket);

    QTcpServer server_;
    QMap<QByteArray, Route> routes_;
    QList<Request> requests_;
};
