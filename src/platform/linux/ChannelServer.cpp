// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/ChannelServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/linux/HandOverWire.h"

namespace platform {
namespace {

// A connection that has not delivered its whole record by then is dropped, so that a
// client that stops half-way cannot hold a slot for ever.
constexpr int RecordDeadlineMs = 3000;

bool IsOwnUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

void SendReply(int fd, std::uint32_t reply) {
    const std::string out = EncodeReply(reply);
    // Two replies always fit into the empty send buffer of a fresh connection.
    [[maybe_unused]] ssize_t sent = send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// An answered connection, kept open while a later reply may still come.
struct AnsweredSocket {
    int fd = -1;
    ~AnsweredSocket() { close(fd); }
};

}  // namespace

// One accepted client while its record arrives.
struct ChannelServer::Connection {
    int fd = -1;
    std::uint64_t arrival = 0;
    std::string buffer;
    QSocketNotifier* notifier = nullptr;
    QTimer* deadline = nullptr;
    // Deferred deletion: the notifier may be the one whose signal is running.
    ~Connection() {
        notifier->setEnabled(false);
        notifier->deleteLater();
        deadline->stop();
        deadline->deleteLater();
        if (fd >= 0) close(fd);
    }
};

ChannelServer::ChannelServer(int listenFd, HandOverHandler handler)
    : QObject(QCoreApplication::instance()), handler_(std::move(handler)) {
    auto* notifier = new QSocketNotifier(listenFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, listenFd] { AcceptAll(listenFd); });
    // Clients that queued during start-up are taken once the event loop runs, not
    // here: the component that decides about them may not exist yet.
}

ChannelServer::~ChannelServer() = default;

void ChannelServer::AcceptAll(int listenFd) {
    for (;;) {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        if (!IsOwnUser(fd)) {
            close(fd);
            continue;
        }
        // Connections that only hold a slot must not shut out a real hand-over, whose
        // record is usually there the moment it is accepted.
        if (connections_.size() >= MaxWaitingConnections) DropLongestWaiting();
        Open(fd);
    }
}

void ChannelServer::DropLongestWaiting() {
    connections_.erase(std::min_element(
        connections_.begin(), connections_.end(),
        [](const auto& a, const auto& b) { return a.second->arrival < b.second->arrival; }));
}

void ChannelServer::Open(int fd) {
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->arrival = ++arrivals_;
    connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connection->deadline = new QTimer(this);
    connection->deadline->setSingleShot(true);
    connect(connection->notifier, &QSocketNotifier::activated, this, [this, fd] { Read(fd); });
    connect(connection->deadline, &QTimer::timeout, this, [this, fd] { connections_.erase(fd); });
    connection->deadline->start(RecordDeadlineMs);
    connections_[fd] = std::move(connection);
    Read(fd);
}

void ChannelServer::Read(int fd) {
    const auto found = connections_.find(fd);
    if (found == connections_.end()) return;
    std::string& buffer = found->second->buffer;
    char chunk[16384];
    // Reads no byte past the record: what a client sends after it is not looked at.
    for (;;) {
        const HandOverDecoding decoding = DecodeHandOver(buffer);
        if (decoding.kind == HandOverDecoding::Complete) {
            std::unique_ptr<Connection> complete = std::move(found->second);
            connections_.erase(found);
            Answer(*complete, decoding.record);
            return;
        }
        if (decoding.kind == HandOverDecoding::Oversized) break;
        const ssize_t got = recv(fd, chunk, std::min(decoding.missing, sizeof chunk), 0);
        if (got > 0) {
            buffer.append(chunk, std::size_t(got));
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        break;  // closed or failed before the record was whole
    }
    connections_.erase(found);
}

// The connection has left the table: the handler may run a nested event loop in which
// other connections come and go.
void ChannelServer::Answer(Connection& connection, const HandOverRecord& record) {
    connection.notifier->setEnabled(false);
    connection.deadline->stop();
    const auto socket = std::make_shared<AnsweredSocket>();
    socket->fd = std::exchange(connection.fd, -1);
    const LaterReply later = [socket](std::uint32_t reply) { SendReply(socket->fd, reply); };
    std::optional<std::uint32_t> reply;
    try {
        reply = handler_(record, later);
    } catch (...) {
        reply.reset();
    }
    if (reply) {
        SendReply(socket->fd, *reply);
    } else {
        // Unanswered also when the handler kept the later reply: the client sees the end.
        shutdown(socket->fd, SHUT_RDWR);
    }
}

}  // namespace platform
