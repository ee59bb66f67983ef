// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The longest command line a hand-over record may carry, in bytes of UTF-16. A record
// that announces more is dropped unread; a sender cuts its command line to this size.
inline constexpr std::uint32_t MaxHandOverBytes = 256 * 1024;

// One hand-over as the new copy sends it.
struct HandOverRecord {
    std::uint32_t processId = 0;
    std::u16string commandLine;
};

// Sends one more 32-bit reply on the connection of one hand-over, after its first reply:
// call it only once the handler has returned. The connection stays open while a copy of it
// lives.
using LaterReply = std::function<void(std::uint32_t reply)>;

// Answers one hand-over with a 32-bit reply; std::nullopt closes the connection unanswered.
// A handler that keeps a copy of later can reply once more.
using HandOverHandler =
    std::function<std::optional<std::uint32_t>(const HandOverRecord&, const LaterReply& later)>;

// The rendezvous of the copies of one program file: a lock file that decides which copy
// is the running one, and a Unix-domain socket (0600, in a folder only the user can
// enter, peers checked to be the user's own) on which the running copy answers.
//
// The folder is $XDG_RUNTIME_DIR when it is the user's own and closed to others, else
// "motivkarussell" in the user's state folder ($XDG_STATE_HOME, default ~/.local/state),
// which no other user can create first. There the names also carry the host name, so
// that copies on two machines sharing one home folder do not meet.
class InstanceChannel {
  public:
    // How the attempt to become the running copy ended.
    struct Outcome {
        enum Kind {
            Owner,       // this process holds the lock and listens; no other copy runs
            Answered,    // a running copy answered; reply holds its answer
            Unanswered,  // a running copy holds the lock but closed without an answer
            TimedOut,    // a running copy holds the lock but gave no answer in time
            NoListener,  // a copy holds the lock but could not be reached in time
            Unavailable  // no channel could be set up (folder unusable); error says why
        };
        Kind kind = Unavailable;
        std::uint32_t reply = 0;
        std::string error;
    };

    // key: the text whose hash names the channel ("OneInstUtilWnd:" + program path).
    explicit InstanceChannel(const std::string& key);
    ~InstanceChannel();  // stops listening, removes the own socket, releases the lock
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Takes the lock and listens when no copy runs; otherwise hands the record to the
    // running copy and waits for its answer. listenWait bounds the wait for the lock
    // holder's socket to take the connection; replyWait bounds the wait for its answer.
    // Whatever the socket does, only a free lock makes this process the Owner: while
    // another copy holds it, the result is Answered or one of the three failures.
    Outcome ClaimOrHandOver(const HandOverRecord& record, std::chrono::milliseconds listenWait,
                            std::chrono::milliseconds replyWait);

    // After Answered: waits up to wait for the running copy's next reply on the same
    // connection. Answered with it, Unanswered when the copy closed without one, TimedOut.
    Outcome AwaitLaterReply(std::chrono::milliseconds wait);

    // After Owner: answers each complete record with handler, inside the Qt event loop of
    // the thread that runs it (it starts once a QCoreApplication exists), in the order the
    // records arrive. Records from other users, short or oversized records are dropped
    // without an answer. Of the connections still waiting for their record at most
    // MaxWaitingConnections are kept; a new one makes the longest-waiting one go.
    void Serve(HandOverHandler handler);

    // Empty when the folder is unusable.
    std::filesystem::path SocketPath() const;
    std::filesystem::path LockPath() const;

    struct State;  // implementation detail

  private:
    std::unique_ptr<State> d;
};

inline constexpr std::size_t MaxWaitingConnections = 32;

}  // namespace platform
