// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstanceChannel.h"

#include "platform/ShellFolders.h"
#include "platform/Translation.h"
#include "platform/linux/ChannelFolder.h"
#include "platform/linux/ChannelServer.h"
#include "platform/linux/HandOverWire.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

using Outcome = InstanceChannel::Outcome;

Outcome Result(Outcome::Kind kind, std::uint32_t reply = 0) {
    Outcome outcome;
    outcome.kind = kind;
    outcome.reply = reply;
    return outcome;
}

Outcome Unusable(const std::string& why) {
    Outcome outcome;
    outcome.kind = Outcome::Unavailable;
    outcome.error =
        WithArguments(TranslatedEarly("InstanceChannel",
                                      "%1; die Prüfung auf eine laufende Kopie ist nicht möglich."),
                      {why});
    return outcome;
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

}  // namespace

struct InstanceChannel::State {
    ChannelFolder folder;
    std::string folderError;
    std::string name;  // of the socket and the lock, without extension
    int lockFd = -1;
    int listenFd = -1;
    int answeredFd = -1;  // the hand-over's connection after its first reply
    ino_t socketInode = 0;
    HandOverHandler handler;
    QPointer<ChannelServer> server;

    std::string SocketName() const { return name + ".socket"; }
    std::string LockName() const { return name + ".lock"; }
    // The socket reached through the open folder: short enough for any folder path,
    // and always the folder that was checked.
    std::string SocketAddress() const {
        return "/proc/self/fd/" + std::to_string(folder.fd) + "/" + SocketName();
    }
    bool TryLock() const { return flock(lockFd, LOCK_EX | LOCK_NB) == 0; }
    bool Listen(std::string& error);
    InstanceChannel::Outcome HandOver(int fd, const HandOverRecord& record,
                                      std::chrono::milliseconds replyWait);
    void StartServing();
};

namespace {
// Channels whose owner asked to serve before a QCoreApplication existed.
std::vector<InstanceChannel::State*>& WaitingForApplication() {
    static std::vector<InstanceChannel::State*> waiting;
    return waiting;
}

void ServeWaitingChannels() {
    for (InstanceChannel::State* state : WaitingForApplication()) state->StartServing();
    WaitingForApplication().clear();
}

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Never blocks: a copy whose queue of connections is full (frozen or flooded) gives
// EAGAIN at once.
int ConnectTo(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const sockaddr_un address = AddressOf(path);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        CloseFd(fd);
    }
    return fd;
}

bool WaitFor(int fd, short events, Clock::time_point deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

Outcome ReadReply(int fd, Clock::time_point deadline) {
    char reply[HandOverReplyBytes];
    std::size_t got = 0;
    while (got < sizeof reply) {
        if (!WaitFor(fd, POLLIN, deadline)) return Result(Outcome::TimedOut);
        const ssize_t n = recv(fd, reply + got, sizeof reply - got, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return Result(Outcome::Unanswered);
        if (n > 0) got += std::size_t(n);
    }
    return Result(Outcome::Answered, DecodeReply(std::string_view(reply, sizeof reply)));
}
}  // namespace

void InstanceChannel::State::StartServing() {
    if (listenFd >= 0 && !server) server = new ChannelServer(listenFd, handler);
}

bool InstanceChannel::State::Listen(std::string& error) {
    // Holding the lock proves that no copy listens: a socket file left here belongs to a
    // copy that ended without removing it.
    unlinkat(folder.fd, SocketName().c_str(), 0);
    listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_un address = AddressOf(SocketAddress());
    struct stat info {};
    if (listenFd < 0 ||
        bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        fchmodat(folder.fd, SocketName().c_str(), 0600, 0) != 0 ||
        listen(listenFd, SOMAXCONN) != 0 ||
        fstatat(folder.fd, SocketName().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        error = folder.path + "/" + SocketName() + ": " + std::strerror(errno);
        CloseFd(listenFd);
        return false;
    }
    socketInode = info.st_ino;
    return true;
}

InstanceChannel::Outcome InstanceChannel::State::HandOver(int fd, const HandOverRecord& record,
                                                          std::chrono::milliseconds replyWait) {
    const auto deadline = Clock::now() + replyWait;
    const std::string out = EncodeHandOver(record);
    std::size_t sent = 0;
    while (sent < out.size()) {
        if (!WaitFor(fd, POLLOUT, deadline)) return Result(Outcome::TimedOut);
        const ssize_t n =
            send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return Result(Outcome::Unanswered);
        if (n > 0) sent += std::size_t(n);
    }
    return ReadReply(fd, deadline);
}

InstanceChannel::InstanceChannel(const std::string& key) : d(std::make_unique<State>()) {
    try {
        d->folder = OpenChannelFolder();
    } catch (const std::runtime_error& error) {
        d->folderError = error.what();  // ClaimOrHandOver reports it
        return;
    }
    const std::string hashed = d->folder.shared ? key + "\n" + ComputerName() : key;
    d->name = "motivkarussell-" + QCryptographicHash::hash(QByteArray::fromStdString(hashed),
                                                           QCryptographicHash::Sha256)
                                      .toHex()
                                      .left(32)
                                      .toStdString();
}

InstanceChannel::~InstanceChannel() {
    std::erase(WaitingForApplication(), d.get());
    delete d->server.data();
    if (d->listenFd >= 0) {
        // Remove the socket only while it is still ours, and before the lock goes.
        struct stat info {};
        if (fstatat(d->folder.fd, d->SocketName().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            info.st_ino == d->socketInode) {
            unlinkat(d->folder.fd, d->SocketName().c_str(), 0);
        }
        CloseFd(d->listenFd);
    }
    CloseFd(d->answeredFd);
    CloseFd(d->lockFd);
    CloseFd(d->folder.fd);
}

std::filesystem::path InstanceChannel::SocketPath() const {
    if (d->name.empty()) return {};
    return std::filesystem::path(d->folder.path) / d->SocketName();
}
std::filesystem::path InstanceChannel::LockPath() const {
    if (d->name.empty()) return {};
    return std::filesystem::path(d->folder.path) / d->LockName();
}

InstanceChannel::Outcome InstanceChannel::ClaimOrHandOver(const HandOverRecord& record,
                                                          std::chrono::milliseconds listenWait,
                                                          std::chrono::milliseconds replyWait) {
    if (d->name.empty()) return Unusable(d->folderError);
    d->lockFd = openat(d->folder.fd, d->LockName().c_str(),
                       O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (d->lockFd < 0) {
        return Unusable(LockPath().string() + ": " + std::strerror(errno));
    }
    // Only a free lock lets this copy take over; the socket merely carries the talk.
    const auto listenDeadline = Clock::now() + listenWait;
    for (;;) {
        if (d->TryLock()) {
            std::string error;
            if (d->Listen(error)) return Result(Outcome::Owner);
            CloseFd(d->lockFd);  // later copies must not wait for a copy that cannot listen
            return Unusable(error);
        }
        int fd = ConnectTo(d->SocketAddress());
        if (fd >= 0) {
            Outcome outcome = d->HandOver(fd, record, replyWait);
            if (outcome.kind == Outcome::Answered)
                d->answeredFd = fd;
            else
                CloseFd(fd);
            // A copy that died while we waited released the lock: this copy takes over.
            if (outcome.kind != Outcome::Answered && d->TryLock()) continue;
            CloseFd(d->lockFd);
            return outcome;
        }
        // The lock holder has not bound its socket yet, its queue is full, or it just
        // ended: try again shortly.
        if (Clock::now() >= listenDeadline) {
            if (d->TryLock()) continue;
            CloseFd(d->lockFd);
            return Result(Outcome::NoListener);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

InstanceChannel::Outcome InstanceChannel::AwaitLaterReply(std::chrono::milliseconds wait) {
    if (d->answeredFd < 0) return Result(Outcome::Unanswered);
    const Outcome outcome = ReadReply(d->answeredFd, Clock::now() + wait);
    CloseFd(d->answeredFd);
    return outcome;
}

void InstanceChannel::Serve(HandOverHandler handler) {
    d->handler = std::move(handler);
    if (d->listenFd < 0) return;
    if (QCoreApplication::instance()) {
        d->StartServing();
        return;
    }
    WaitingForApplication().push_back(d.get());
    static const bool registered = [] {
        qAddPreRoutine(ServeWaitingChannels);
        return true;
    }();
    (void)registered;
}

}  // namespace platform
