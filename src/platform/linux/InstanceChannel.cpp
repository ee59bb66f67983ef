// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstanceChannel.h"

#include "platform/ShellFolders.h"
#include "platform/Translation.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t HeaderBytes = 8;  // process id, byte length
// A connection that has not delivered its whole record by then is dropped, so that a
// client that stops half-way cannot hold a slot for ever.
constexpr int RecordDeadlineMs = 3000;

void PutLe32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
}

std::uint32_t GetLe32(const unsigned char* in) {
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
           std::uint32_t(in[3]) << 24;
}

std::string Encode(const HandOverRecord& record) {
    const std::size_t units =
        std::min<std::size_t>(record.commandLine.size(), MaxHandOverBytes / 2);
    std::string out;
    out.reserve(HeaderBytes + 2 * units);
    PutLe32(out, record.processId);
    PutLe32(out, std::uint32_t(2 * units));
    for (std::size_t i = 0; i < units; ++i) {
        out.push_back(char(record.commandLine[i] & 0xFF));
        out.push_back(char(record.commandLine[i] >> 8));
    }
    return out;
}

// Opens path as a folder only the user may enter: a real folder (no link), owned by the
// user, closed to group and others. The descriptor pins the folder, so that nobody can
// swap it for another between this check and the use. -1 otherwise.
int OpenPrivateFolder(const std::string& path) {
    const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && fstat(fd, &info) == 0 && info.st_uid == getuid() && (info.st_mode & 077) == 0)
        return fd;
    if (fd >= 0) close(fd);
    return -1;
}

std::string HomeFolder() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// $XDG_STATE_HOME/motivkarussell, default ~/.local/state/motivkarussell; empty without
// a home folder.
std::string StateFolder() {
    const char* state = getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/motivkarussell";
    const std::string home = HomeFolder();
    return home.empty() ? home : home + "/.local/state/motivkarussell";
}

struct ChannelFolder {
    std::string path;
    int fd = -1;
    bool shared = false;  // a folder that other machines may see too
};

// Throws std::runtime_error with the user's text when no private folder can be had.
ChannelFolder OpenChannelFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        // Qt creates a missing runtime folder later on; made here already, it is the place
        // for the copies started before and after that alike.
        mkdir(runtime, 0700);
        if (const int fd = OpenPrivateFolder(runtime); fd >= 0) return {runtime, fd, false};
    }
    const std::string state = StateFolder();
    if (state.empty()) {
        throw std::runtime_error(
            TranslatedEarly("InstanceChannel",
                            "Es gibt weder XDG_RUNTIME_DIR noch einen Benutzerordner")
                .toStdString());
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(state).parent_path(), ignored);
    if (mkdir(state.c_str(), 0700) != 0 && errno != EEXIST) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        throw std::runtime_error(
            TranslatedEarly("InstanceChannel", "Der Ordner %1 kann nicht angelegt werden (%2)")
                .arg(QString::fromStdString(state), reason)
                .toStdString());
    }
    const int fd = OpenPrivateFolder(state);
    if (fd < 0) {
        throw std::runtime_error(TranslatedEarly("InstanceChannel",
                                                 "%1 ist kein Ordner, der allein dem Benutzer "
                                                 "gehört und für andere verschlossen ist")
                                     .arg(QString::fromStdString(state))
                                     .toStdString());
    }
    return {state, fd, true};
}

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
    outcome.error = TranslatedEarly("InstanceChannel",
                                    "%1; die Prüfung auf eine laufende Kopie ist nicht möglich.")
                        .arg(QString::fromStdString(why))
                        .toStdString();
    return outcome;
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// An answered connection, kept open while a later reply may still come.
struct AnsweredSocket {
    int fd = -1;
    ~AnsweredSocket() { CloseFd(fd); }
};

void SendReply(int fd, std::uint32_t reply) {
    std::string out;
    PutLe32(out, reply);
    // Two replies always fit into the empty send buffer of a fresh connection.
    [[maybe_unused]] ssize_t sent = send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// One accepted client while its record arrives.
struct Connection {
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
        CloseFd(fd);
    }
};

}  // namespace

std::vector<std::string> ProcessArguments() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray all = file.readAll();
    if (all.endsWith('\0')) all.chop(1);
    std::vector<std::string> arguments;
    for (const QByteArray& argument : all.split('\0')) arguments.push_back(argument.toStdString());
    return arguments;
}

std::u16string ProcessCommandLine() {
    return JoinCommandLine(ProcessArguments());
}

std::uint32_t CurrentProcessId() {
    return std::uint32_t(getpid());
}

// Lives in the application object, so that the notifiers die with the event loop.
class ChannelServer : public QObject {
  public:
    ChannelServer(int listenFd, HandOverHandler handler)
        : QObject(QCoreApplication::instance()), handler_(std::move(handler)) {
        auto* notifier = new QSocketNotifier(listenFd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this,
                [this, listenFd] { AcceptAll(listenFd); });
        // Clients that queued during start-up are taken once the event loop runs, not
        // here: the component that decides about them may not exist yet.
    }

  private:
    void AcceptAll(int listenFd) {
        for (;;) {
            int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) return;
            if (!IsOwnUser(fd)) {
                CloseFd(fd);
                continue;
            }
            // Connections that only hold a slot must not shut out a real hand-over, whose
            // record is usually there the moment it is accepted.
            if (connections_.size() >= MaxWaitingConnections) DropLongestWaiting();
            Open(fd);
        }
    }

    static bool IsOwnUser(int fd) {
        ucred peer{};
        socklen_t size = sizeof peer;
        return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
    }

    void DropLongestWaiting() {
        connections_.erase(std::min_element(
            connections_.begin(), connections_.end(),
            [](const auto& a, const auto& b) { return a.second->arrival < b.second->arrival; }));
    }

    void Open(int fd) {
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->arrival = ++arrivals_;
        connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connection->deadline = new QTimer(this);
        connection->deadline->setSingleShot(true);
        connect(connection->notifier, &QSocketNotifier::activated, this, [this, fd] { Read(fd); });
        connect(connection->deadline, &QTimer::timeout, this,
                [this, fd] { connections_.erase(fd); });
        connection->deadline->start(RecordDeadlineMs);
        connections_[fd] = std::move(connection);
        Read(fd);
    }

    void Read(int fd) {
        const auto found = connections_.find(fd);
        if (found == connections_.end()) return;
        std::string& buffer = found->second->buffer;
        char chunk[16384];
        // Reads no byte past the record: what a client sends after it is not looked at.
        for (;;) {
            std::size_t wanted = HeaderBytes - std::min(buffer.size(), HeaderBytes);
            if (wanted == 0) {
                const std::uint32_t length =
                    GetLe32(reinterpret_cast<const unsigned char*>(buffer.data()) + 4);
                if (length > MaxHandOverBytes) break;
                wanted = HeaderBytes + length - buffer.size();
            }
            if (wanted == 0) {
                std::unique_ptr<Connection> complete = std::move(found->second);
                connections_.erase(found);
                Answer(*complete);
                return;
            }
            const ssize_t got = recv(fd, chunk, std::min(wanted, sizeof chunk), 0);
            if (got > 0) {
                buffer.append(chunk, std::size_t(got));
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
            break;  // closed or failed before the record was whole
        }
        connections_.erase(found);
    }

    // The connection has left the table: the handler may run a nested event loop in
    // which other connections come and go.
    void Answer(Connection& connection) {
        connection.notifier->setEnabled(false);
        connection.deadline->stop();
        const auto* bytes = reinterpret_cast<const unsigned char*>(connection.buffer.data());
        HandOverRecord record;
        record.processId = GetLe32(bytes);
        const std::uint32_t units = GetLe32(bytes + 4) / 2;  // an odd last byte is ignored
        record.commandLine.resize(units);
        for (std::uint32_t i = 0; i < units; ++i) {
            record.commandLine[i] =
                char16_t(bytes[HeaderBytes + 2 * i] | bytes[HeaderBytes + 2 * i + 1] << 8);
        }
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

    HandOverHandler handler_;
    std::map<int, std::unique_ptr<Connection>> connections_;
    std::uint64_t arrivals_ = 0;
};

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
    unsigned char reply[4];
    std::size_t got = 0;
    while (got < sizeof reply) {
        if (!WaitFor(fd, POLLIN, deadline)) return Result(Outcome::TimedOut);
        const ssize_t n = recv(fd, reply + got, sizeof reply - got, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return Result(Outcome::Unanswered);
        if (n > 0) got += std::size_t(n);
    }
    return Result(Outcome::Answered, GetLe32(reply));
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
    const std::string out = Encode(record);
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
