// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstanceChannel.h"
#include "support/RunEvents.h"
#include "support/TestFiles.h"
#include "support/UnixSocket.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using platform::HandOverRecord;
using platform::InstanceChannel;
using Outcome = InstanceChannel::Outcome;

namespace {

// Runs work on a thread while this thread's event loop serves the channel.
template <class Work>
auto WhileServing(Work work) {
    auto result = std::async(std::launch::async, work);
    while (result.wait_for(0ms) != std::future_status::ready) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(2ms);
    }
    return result.get();
}

void PutLe32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
}

std::string Record(std::uint32_t processId, std::uint32_t length, const std::string& payload) {
    std::string out;
    PutLe32(out, processId);
    PutLe32(out, length);
    return out + payload;
}

// Connects as a client and sends raw bytes; -1 when either fails.
int ConnectAndSend(const std::filesystem::path& path, const std::string& bytes) {
    const int fd = testsupport::ConnectUnixSocket(path);
    if (fd < 0) return -1;
    if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != ssize_t(bytes.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

// Returns whatever comes back on fd until the server closes or resets the connection (or
// the wait ends: "timeout"), and closes fd.
std::string ReplyUntilClosed(int fd, std::chrono::milliseconds wait) {
    timeval timeout{long(wait.count() / 1000), long(wait.count() % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    char buffer[64];
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            reply.append(buffer, std::size_t(got));
            continue;
        }
        // A reset (the server closed with our bytes unread) ends the talk like a close.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) reply = "timeout";
        break;
    }
    close(fd);
    return reply;
}

// Sends raw bytes as a client and returns whatever comes back (see ReplyUntilClosed).
std::string SendRaw(const std::filesystem::path& path, const std::string& bytes, bool closeWriting,
                    std::chrono::milliseconds wait = 8000ms) {
    const int fd = ConnectAndSend(path, bytes);
    if (fd < 0) return "no connection";
    if (closeWriting) shutdown(fd, SHUT_WR);
    return ReplyUntilClosed(fd, wait);
}

std::string Le32(std::uint32_t value) {
    std::string out;
    PutLe32(out, value);
    return out;
}

class InstanceChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        ASSERT_TRUE(state_.isValid());
        for (const char* name : kFolderVariables) {
            saved_.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                             : std::nullopt);
        }
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                qputenv(kFolderVariables[i], *saved_[i]);
            } else {
                qunsetenv(kFolderVariables[i]);
            }
        }
    }

    // A running copy whose handler records what it gets and answers with reply.
    void StartServing(InstanceChannel& channel, std::optional<std::uint32_t> reply = 0xDA860081u) {
        ASSERT_EQ(channel.ClaimOrHandOver({1, u"first"}, 1000ms, 1000ms).kind, Outcome::Owner);
        channel.Serve([this, reply](const HandOverRecord& record, const platform::LaterReply&) {
            received_.push_back(record);
            return reply;
        });
    }

    Outcome HandOver(const HandOverRecord& record, std::chrono::milliseconds replyWait = 5000ms) {
        return WhileServing([&] {
            InstanceChannel client(key_);
            return client.ClaimOrHandOver(record, 1000ms, replyWait);
        });
    }

    static constexpr const char* kFolderVariables[] = {"XDG_RUNTIME_DIR", "XDG_STATE_HOME", "HOME"};
    QTemporaryDir runtime_;
    QTemporaryDir state_;
    std::vector<std::optional<QByteArray>> saved_;
    const std::string key_ = "OneInstUtilWnd:/opt/test/motivkarussell";
    std::vector<HandOverRecord> received_;
};

TEST_F(InstanceChannelTest, FirstCopyOwnsAndLaterCopiesGetItsAnswer) {
    for (const std::uint32_t reply : {0xDA860081u, 0xDA860080u, 0u}) {
        SCOPED_TRACE(reply);
        received_.clear();
        InstanceChannel server(key_ + "/" + std::to_string(reply));
        ASSERT_EQ(server.ClaimOrHandOver({1, u"x"}, 1000ms, 1000ms).kind, Outcome::Owner);
        server.Serve([this, reply](const HandOverRecord& record, const platform::LaterReply&) {
            received_.push_back(record);
            return reply;
        });
        const Outcome outcome = WhileServing([&] {
            InstanceChannel client(key_ + "/" + std::to_string(reply));
            return client.ClaimOrHandOver({4711, u"\"/opt/a b/mk\" -auto ä€"}, 1000ms, 5000ms);
        });
        EXPECT_EQ(outcome.kind, Outcome::Answered);
        EXPECT_EQ(outcome.reply, reply);
        ASSERT_EQ(received_.size(), 1u);
        EXPECT_EQ(received_[0].processId, 4711u);
        EXPECT_EQ(received_[0].commandLine, u"\"/opt/a b/mk\" -auto ä€");
    }
}

TEST_F(InstanceChannelTest, SocketIsPrivateAndGoesWithItsOwner) {
    {
        InstanceChannel running(key_);
        StartServing(running);
        struct stat info {};
        ASSERT_EQ(lstat(running.SocketPath().c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(running.SocketPath().parent_path(), runtime_.path().toStdString());
    }
    InstanceChannel next(key_);
    EXPECT_FALSE(std::filesystem::exists(next.SocketPath()));
    EXPECT_EQ(next.ClaimOrHandOver({1, u"x"}, 1000ms, 1000ms).kind, Outcome::Owner);
}

TEST_F(InstanceChannelTest, OtherProgramFilesHaveOtherChannels) {
    InstanceChannel first(key_);
    InstanceChannel other(key_ + "2");
    EXPECT_EQ(first.ClaimOrHandOver({1, u"x"}, 1000ms, 1000ms).kind, Outcome::Owner);
    EXPECT_EQ(other.ClaimOrHandOver({2, u"y"}, 1000ms, 1000ms).kind, Outcome::Owner);
}

TEST_F(InstanceChannelTest, SocketLeftByACrashedCopyIsTakenOver) {
    InstanceChannel channel(key_);
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, channel.SocketPath().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale);  // the file stays, nobody listens

    StartServing(channel);
    EXPECT_EQ(HandOver({9, u"mk"}).kind, Outcome::Answered);
    EXPECT_EQ(received_.size(), 1u);
}

TEST_F(InstanceChannelTest, OddLastByteIsIgnored) {
    InstanceChannel running(key_);
    StartServing(running, 0xDA860080u);
    const std::string reply = WhileServing([&] {
        return SendRaw(running.SocketPath(), Record(5, 5, std::string("a\0b\0c", 5)), false);
    });
    EXPECT_EQ(reply, Le32(0xDA860080u));
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].commandLine, u"ab");
}

TEST_F(InstanceChannelTest, HostileRecordsGetNoAnswerAndDoNoHarm) {
    InstanceChannel running(key_);
    StartServing(running);
    const struct {
        const char* what;
        std::string bytes;
    } hostile[] = {
        {"garbage shorter than a header", "xyz"},
        {"length larger than its data", Record(1, 100, std::string(10, 'a'))},
        {"huge length", Record(1, 0xFFFFFFFFu, std::string(64, 'a'))},
        {"just over the bound", Record(1, platform::MaxHandOverBytes + 2, std::string(64, 'a'))},
        {"nothing at all", ""},
    };
    for (const auto& record : hostile) {
        SCOPED_TRACE(record.what);
        EXPECT_EQ(WhileServing([&] { return SendRaw(running.SocketPath(), record.bytes, true); }),
                  "");
    }
    EXPECT_TRUE(received_.empty());

    const Outcome afterwards = HandOver({77, u"mk"});
    EXPECT_EQ(afterwards.kind, Outcome::Answered);
    EXPECT_EQ(afterwards.reply, 0xDA860081u);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].processId, 77u);
}

TEST_F(InstanceChannelTest, StalledClientIsDroppedWhileOthersAreServed) {
    InstanceChannel running(key_);
    StartServing(running);
    // Announces 100 bytes, sends 10 and keeps the connection open; connected before the
    // hand-over, so the running copy has it first in its queue.
    const int stalled = ConnectAndSend(running.SocketPath(), Record(1, 100, std::string(10, 'a')));
    ASSERT_GE(stalled, 0);
    EXPECT_EQ(HandOver({78, u"mk"}).kind, Outcome::Answered);
    const std::string stalledReply =
        WhileServing([&] { return ReplyUntilClosed(stalled, 20000ms); });
    EXPECT_EQ(stalledReply, "");  // closed by the running copy, not answered
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].processId, 78u);
}

// A handler that keeps the later reply sends a second one on the same connection; the new
// copy's wait for it ends with that reply, with the end of the connection when the handler
// drops it unsent, or with its deadline.
TEST_F(InstanceChannelTest, LaterReplyFollowsTheFirstOnTheSameConnection) {
    const struct {
        const char* what;
        std::optional<std::uint32_t> later;  // none: dropped unsent
        bool keep;                           // kept beyond the test's wait
        Outcome::Kind kind;
    } cases[] = {
        {"sent", 0xDA860090u, false, Outcome::Answered},
        {"dropped", std::nullopt, false, Outcome::Unanswered},
        {"never sent", std::nullopt, true, Outcome::TimedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string key = key_ + "/" + c.what;
        InstanceChannel running(key);
        ASSERT_EQ(running.ClaimOrHandOver({1, u"first"}, 1000ms, 1000ms).kind, Outcome::Owner);
        platform::LaterReply kept;
        running.Serve([&](const HandOverRecord&, const platform::LaterReply& later) {
            if (c.keep) kept = later;
            // Sent from the event loop, after the first reply has gone.
            if (c.later) QTimer::singleShot(0, [later, reply = *c.later] { later(reply); });
            return std::optional<std::uint32_t>(0xDA860082u);
        });
        const auto [first, second] = WhileServing([&] {
            InstanceChannel client(key);
            const Outcome answered = client.ClaimOrHandOver({2, u"mk -quit"}, 1000ms, 5000ms);
            return std::pair(answered, client.AwaitLaterReply(c.keep ? 300ms : 5000ms));
        });
        ASSERT_EQ(first.kind, Outcome::Answered);
        EXPECT_EQ(first.reply, 0xDA860082u);
        EXPECT_EQ(second.kind, c.kind);
        if (c.kind == Outcome::Answered) {
            EXPECT_EQ(second.reply, *c.later);
        }
    }
}

TEST_F(InstanceChannelTest, HandlerWithoutAnswerClosesTheConnection) {
    InstanceChannel running(key_);
    StartServing(running, std::nullopt);
    const Outcome outcome = HandOver({79, u"mk"});
    EXPECT_EQ(outcome.kind, Outcome::Unanswered);
    EXPECT_EQ(received_.size(), 1u);
}

TEST_F(InstanceChannelTest, OtherUsersAreNotServedEvenWhenTheSocketIsOpenToThem) {
    InstanceChannel running(key_);
    StartServing(running);
    // Open the folder and the socket so that only the check of the peer's user is left.
    ASSERT_EQ(chmod(runtime_.path().toLocal8Bit().constData(), 0711), 0);
    ASSERT_EQ(chmod(running.SocketPath().c_str(), 0666), 0);
    const std::string valid = Record(80, 4, std::string("m\0k\0", 4));
    const auto failure = WhileServing([&] {
        return testsupport::RunUnprivileged([&]() -> std::string {
            const std::string reply = SendRaw(running.SocketPath(), valid, true);
            return reply.empty() ? std::string() : "stranger got: " + reply;
        });
    });
    if (!failure) GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(*failure, "");
    EXPECT_TRUE(received_.empty());
    // The user's own processes still get through.
    EXPECT_EQ(WhileServing([&] { return SendRaw(running.SocketPath(), valid, true); }),
              Le32(0xDA860081u));
}

// A copy that holds the lock for the test.
struct LockHolder {
    explicit LockHolder(const std::filesystem::path& lock)
        : fd(open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    ~LockHolder() { close(fd); }
    int fd;
};

int ListenAt(const std::filesystem::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd, 4), 0);
    return fd;
}

TEST_F(InstanceChannelTest, LockHolderThatNeverListensEndsTheWait) {
    InstanceChannel channel(key_);
    LockHolder holder(channel.LockPath());
    EXPECT_EQ(channel.ClaimOrHandOver({1, u"x"}, 150ms, 150ms).kind, Outcome::NoListener);
}

TEST_F(InstanceChannelTest, RunningCopyThatNeverAnswersEndsTheWait) {
    InstanceChannel channel(key_);
    LockHolder holder(channel.LockPath());
    const int listening = ListenAt(channel.SocketPath());
    EXPECT_EQ(channel.ClaimOrHandOver({1, u"x"}, 150ms, 300ms).kind, Outcome::TimedOut);
    close(listening);
}

TEST_F(InstanceChannelTest, NewCopyTakesOverWhenTheRunningCopyDiesBeforeAnswering) {
    InstanceChannel channel(key_);
    auto holder = std::make_unique<LockHolder>(channel.LockPath());
    const int listening = ListenAt(channel.SocketPath());
    auto outcome = std::async(std::launch::async, [&] {
        return channel.ClaimOrHandOver({1, u"x"}, 1000ms, 5000ms);
    });
    const int accepted = accept(listening, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    holder.reset();  // the running copy dies: lock and connection go
    close(accepted);
    close(listening);
    EXPECT_EQ(outcome.get().kind, Outcome::Owner);
}

TEST_F(InstanceChannelTest, SecondCopyWaitsForTheLockHolderToListen) {
    InstanceChannel channel(key_);
    auto holder = std::make_unique<LockHolder>(channel.LockPath());
    auto outcome = std::async(std::launch::async, [&] {
        return channel.ClaimOrHandOver({1, u"x"}, 3000ms, 3000ms);
    });
    // No condition: a failed connect leaves no trace, and a late new copy only skips a retry.
    std::this_thread::sleep_for(200ms);  // the new copy finds the lock taken and no socket
    const int listening = ListenAt(channel.SocketPath());
    const int accepted = accept(listening, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    char record[10];
    ASSERT_EQ(recv(accepted, record, sizeof record, MSG_WAITALL), 10);
    const std::string reply = Le32(0xDA860081u);
    ASSERT_EQ(send(accepted, reply.data(), reply.size(), 0), 4);
    const Outcome result = outcome.get();
    EXPECT_EQ(result.kind, Outcome::Answered);
    EXPECT_EQ(result.reply, 0xDA860081u);
    close(accepted);
    close(listening);
}

TEST_F(InstanceChannelTest, IdleConnectionsDoNotShutOutAHandOver) {
    InstanceChannel running(key_);
    StartServing(running);
    std::vector<int> idle;
    for (int i = 0; i < 40; ++i)
        idle.push_back(testsupport::ConnectUnixSocket(running.SocketPath()));
    ASSERT_EQ(std::count(idle.begin(), idle.end(), -1), 0);
    const Outcome outcome = HandOver({81, u"mk -next"});
    EXPECT_EQ(outcome.kind, Outcome::Answered);
    EXPECT_EQ(outcome.reply, 0xDA860081u);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].commandLine, u"mk -next");
    // The longest-waiting ones made room; the others are still held.
    const auto closed = [&] {
        return int(std::count_if(idle.begin(), idle.end(), [](int fd) {
            char byte;
            return recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
        }));
    };
    const int madeRoom = 40 + 1 - int(platform::MaxWaitingConnections);
    testsupport::RunEventsUntil([&] { return closed() >= madeRoom; }, 15000);
    EXPECT_EQ(closed(), madeRoom);
    for (const int fd : idle) close(fd);
}

TEST_F(InstanceChannelTest, FullQueueOfAFrozenCopyEndsTheWait) {
    InstanceChannel channel(key_);
    LockHolder holder(channel.LockPath());
    const int listening = ListenAt(channel.SocketPath());  // never accepts
    std::vector<int> queued;
    for (int fd; (fd = testsupport::ConnectUnixSocket(channel.SocketPath(), SOCK_NONBLOCK)) >= 0;)
        queued.push_back(fd);
    ASSERT_EQ(errno, EAGAIN);
    auto outcome = std::async(std::launch::async, [&] {
        return channel.ClaimOrHandOver({1, u"x"}, 200ms, 200ms).kind;
    });
    ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready) << "blocked in connect";
    EXPECT_EQ(outcome.get(), Outcome::NoListener);
    for (const int fd : queued) close(fd);
    close(listening);
}

TEST_F(InstanceChannelTest, FolderPathLongerThanASocketAddressWorks) {
    const QString deep = runtime_.filePath(QString(60, u'd') + "/" + QString(60, u'e'));
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_EQ(chmod(runtime_.path().toLocal8Bit().constData(), 0700), 0);
    ASSERT_EQ(chmod(QFile::encodeName(deep).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
    InstanceChannel running(key_);
    StartServing(running);
    EXPECT_GT(running.SocketPath().native().size(), sizeof(sockaddr_un{}.sun_path));
    EXPECT_EQ(running.SocketPath().parent_path(), deep.toStdString());
    const Outcome outcome = HandOver({82, u"mk"});
    EXPECT_EQ(outcome.kind, Outcome::Answered);
    EXPECT_EQ(received_.size(), 1u);
}

// Without a private runtime folder the channel lives in the user's state folder, which
// no other user can create first.
TEST_F(InstanceChannelTest, WithoutAPrivateRuntimeFolderTheStateFolderServes) {
    const std::string stateFolder = state_.path().toStdString() + "/motivkarussell";
    const QString home = state_.filePath("home");
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::string folder;
    } cases[] = {
        {"no runtime folder", [] { qunsetenv("XDG_RUNTIME_DIR"); }, stateFolder},
        {"a relative one", [] { qputenv("XDG_RUNTIME_DIR", "run"); }, stateFolder},
        {"one open to others",
         [&] { ASSERT_EQ(chmod(runtime_.path().toLocal8Bit().constData(), 0755), 0); },
         stateFolder},
        {"no state folder variable either",
         [&] {
             qunsetenv("XDG_RUNTIME_DIR");
             qunsetenv("XDG_STATE_HOME");
             qputenv("HOME", QFile::encodeName(home));
         },
         home.toStdString() + "/.local/state/motivkarussell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        received_.clear();
        InstanceChannel running(key_);
        StartServing(running);
        EXPECT_EQ(running.SocketPath().parent_path(), c.folder);
        struct stat info {};
        ASSERT_EQ(lstat(c.folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, getuid());
        EXPECT_EQ(HandOver({83, u"mk"}).kind, Outcome::Answered);
        EXPECT_EQ(received_.size(), 1u);
    }
}

TEST_F(InstanceChannelTest, UnusableStateFolderIsAnError) {
    ASSERT_EQ(chmod(runtime_.path().toLocal8Bit().constData(), 0755), 0);
    const std::filesystem::path state = state_.path().toStdString();
    const std::filesystem::path folder = state / "motivkarussell";
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"open to others",
         [&] {
             std::filesystem::create_directory(folder);
             chmod(folder.c_str(), 0777);
         }},
        {"a link to a private folder",
         [&] {
             std::filesystem::create_directory(state / "elsewhere");
             chmod((state / "elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(state / "elsewhere", folder);
         }},
        {"a file in its place", [&] { testsupport::WriteFile(folder, "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        c.arrange();
        InstanceChannel channel(key_);
        const Outcome outcome = channel.ClaimOrHandOver({1, u"x"}, 100ms, 100ms);
        EXPECT_EQ(outcome.kind, Outcome::Unavailable);
        EXPECT_NE(outcome.error.find(folder.string()), std::string::npos) << outcome.error;
        EXPECT_NE(outcome.error.find("laufende Kopie ist nicht möglich"), std::string::npos);
    }
}

}  // namespace
