// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpTestServer.h"

#include <QTcpSocket>

HttpTestServer::HttpTestServer() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(&server_);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { Answer(socket); });
        }
    });
}

HttpTestServer::~HttpTestServer() = default;

HttpTestServer::Route HttpTestServer::Route::Body(QByteArray body, bool declareLength) {
    Route route;
    route.body = std::move(body);
    route.declareLength = declareLength;
    return route;
}

HttpTestServer::Route HttpTestServer::Route::Redirect(int status, QByteArray location) {
    Route route;
    route.status = status;
    route.location = std::move(location);
    return route;
}

HttpTestServer::Route HttpTestServer::Route::Stall() {
    Route route;
    route.stall = true;
    return route;
}

void HttpTestServer::Serve(const QByteArray& path, Route route) {
    routes_[path] = std::move(route);
}

QUrl HttpTestServer::Url(const QByteArray& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                    .arg(server_.serverPort())
                    .arg(QString::fromLatin1(path)));
}

QList<QByteArray> HttpTestServer::RequestLines() const {
    QList<QByteArray> lines;
    for (const Request& request : requests_) lines << request.method + ' ' + request.path;
    return lines;
}

void HttpTestServer::Answer(QTcpSocket* socket) {
    const QByteArray pending = socket->peek(1 << 16);
    const qsizetype end = pending.indexOf("\r\n\r\n");
    if (end < 0 || socket->property("answered").toBool()) return;
    socket->setProperty("answered", true);
    const QList<QByteArray> lines = socket->read(end + 4).split('\n');

    Request request;
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.path = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] =
                lines[i].mid(colon + 1).trimmed();
    }
    requests_ << request;

    const auto found = routes_.constFind(request.path);
    Route missing = Route::Body("gone");
    missing.status = 404;
    const Route route = found != routes_.constEnd() ? *found : missing;
    if (route.stall) return;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' +
                      (route.status == 200   ? "OK"
                       : route.status == 404 ? "Not Found"
                                             : "Moved") +
                      "\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n";
    if (route.declareLength)
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    if (!route.location.isEmpty()) head += "Location: " + route.location + "\r\n";
    socket->write(head + "\r\n");
    if (request.method != "HEAD") socket->write(route.body);
    socket->disconnectFromHost();
}
