#include "platform/InstanceChannel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t HeaderBytes = 8;  // process id, byte length
// A connection that has not delivered its whole record by then is dropped, so that a
// client that stops half-way cannot hold a slot for ever.
constexpr int RecordDeadlineMs = 3000;
constexpr std::size_t MaxOpenConnections = 32;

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

// A folder only the user may enter: a real folder (no link), owned by the user, closed
// to group and others.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

using Outcome = InstanceChannel::Outcome;

Outcome Result(Outcome::Kind kind, std::uint32_t reply = 0, std::string error = {}) {
    Outcome outcome;
    outcome.kind = kind;
    outcome.reply = reply;
    outcome.error = std::move(error);
    return outcome;
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// One accepted client while its record arrives.
struct Connection {
    int fd = -1;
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

std::filesystem::path InstanceChannelFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime)) return runtime;

    const std::string fallback = QFile::encodeName(QDir::tempPath()).toStdString() +
                                 "/motivkarussell-" + std::to_string(getuid());
    mkdir(fallback.c_str(), 0700);
    if (!IsPrivateFolder(fallback)) {
        throw std::runtime_error("Der Ordner " + fallback +
                                 " gehört nicht allein dem Benutzer; die Prüfung auf eine "
                                 "laufende Kopie ist nicht möglich.");
    }
    return fallback;
}

std::u16string JoinCommandLine(const std::vector<std::string>& arguments) {
    QString line;
    for (const std::string& argument : arguments) {
        const QString text = QString::fromLocal8Bit(argument.data(), qsizetype(argument.size()));
        if (!line.isEmpty() || &argument != &arguments.front()) line += u' ';
        const bool quote = text.isEmpty() || text.contains(u' ') || text.contains(u'"');
        line += quote ? u'"' + text + u'"' : text;
    }
    return line.toStdU16String();
}

std::u16string ProcessCommandLine() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray all = file.readAll();
    if (all.endsWith('\0')) all.chop(1);
    std::vector<std::string> arguments;
    for (const QByteArray& argument : all.split('\0')) arguments.push_back(argument.toStdString());
    return JoinCommandLine(arguments);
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
            if (!IsOwnUser(fd) || connections_.size() >= MaxOpenConnections) {
                CloseFd(fd);
                continue;
            }
            Open(fd);
        }
    }

    static bool IsOwnUser(int fd) {
        ucred peer{};
        socklen_t size = sizeof peer;
        return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
    }

    void Open(int fd) {
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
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
        std::optional<std::uint32_t> reply;
        try {
            reply = handler_(record);
        } catch (...) {
            reply.reset();
        }
        if (!reply) return;
        std::string out;
        PutLe32(out, *reply);
        // Four bytes always fit into the empty send buffer of a fresh connection.
        [[maybe_unused]] ssize_t sent = send(connection.fd, out.data(), out.size(), MSG_NOSIGNAL);
    }

    HandOverHandler handler_;
    std::map<int, std::unique_ptr<Connection>> connections_;
};

struct InstanceChannel::State {
    std::filesystem::path socketPath;
    std::filesystem::path lockPath;
    int lockFd = -1;
    int listenFd = -1;
    ino_t socketInode = 0;
    HandOverHandler handler;
    QPointer<ChannelServer> server;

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

sockaddr_un AddressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    return address;
}

int ConnectTo(const std::filesystem::path& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
}  // namespace

void InstanceChannel::State::StartServing() {
    if (listenFd >= 0 && !server) server = new ChannelServer(listenFd, handler);
}

bool InstanceChannel::State::Listen(std::string& error) {
    // Holding the lock proves that no copy listens: a socket file left here belongs to a
    // copy that ended without removing it.
    unlink(socketPath.c_str());
    listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_un address = AddressOf(socketPath);
    struct stat info {};
    if (listenFd < 0 ||
        bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(socketPath.c_str(), 0600) != 0 || listen(listenFd, SOMAXCONN) != 0 ||
        lstat(socketPath.c_str(), &info) != 0) {
        error = std::string("Socket ") + socketPath.string() + ": " + std::strerror(errno);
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

InstanceChannel::InstanceChannel(const std::string& key) : d(std::make_unique<State>()) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    const std::string name = "motivkarussell-" + hash.toStdString();
    try {
        const std::filesystem::path folder = InstanceChannelFolder();
        d->socketPath = folder / (name + ".socket");
        d->lockPath = folder / (name + ".lock");
    } catch (const std::runtime_error&) {
        // ClaimOrHandOver reports the folder as unavailable.
    }
}

InstanceChannel::~InstanceChannel() {
    std::erase(WaitingForApplication(), d.get());
    delete d->server.data();
    if (d->listenFd >= 0) {
        // Remove the socket only while it is still ours, and before the lock goes.
        struct stat info {};
        if (lstat(d->socketPath.c_str(), &info) == 0 && info.st_ino == d->socketInode) {
            unlink(d->socketPath.c_str());
        }
        CloseFd(d->listenFd);
    }
    CloseFd(d->lockFd);
}

std::filesystem::path InstanceChannel::SocketPath() const {
    return d->socketPath;
}
std::filesystem::path InstanceChannel::LockPath() const {
    return d->lockPath;
}

InstanceChannel::Outcome InstanceChannel::ClaimOrHandOver(const HandOverRecord& record,
                                                          std::chrono::milliseconds listenWait,
                                                          std::chrono::milliseconds replyWait) {
    if (d->socketPath.empty()) {
        try {
            InstanceChannelFolder();
        } catch (const std::runtime_error& error) {
            return Result(Outcome::Unavailable, 0, error.what());
        }
    }
    if (d->socketPath.native().size() >= sizeof(sockaddr_un{}.sun_path)) {
        return Result(Outcome::Unavailable, 0, "Socket path too long: " + d->socketPath.string());
    }
    d->lockFd = open(d->lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (d->lockFd < 0) {
        return Result(Outcome::Unavailable, 0, d->lockPath.string() + ": " + std::strerror(errno));
    }
    const auto listenDeadline = Clock::now() + listenWait;
    for (;;) {
        if (d->TryLock()) {
            std::string error;
            if (d->Listen(error)) return Result(Outcome::Owner);
            CloseFd(d->lockFd);  // later copies must not wait for a copy that cannot listen
            return Result(Outcome::Unavailable, 0, error);
        }
        int fd = ConnectTo(d->socketPath);
        if (fd >= 0) {
            Outcome outcome = d->HandOver(fd, record, replyWait);
            CloseFd(fd);
            // A copy that died while we waited released the lock: this copy takes over.
            if (outcome.kind == Outcome::Unanswered && d->TryLock()) continue;
            CloseFd(d->lockFd);
            return outcome;
        }
        // The lock holder has not bound its socket yet (or just ended): try again shortly.
        if (Clock::now() >= listenDeadline) {
            CloseFd(d->lockFd);
            return Result(Outcome::NoListener);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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
