#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The longest command line a hand-over record may carry, in bytes of UTF-16. A record
// that announces more is dropped unread; a sender cuts its command line to this size.
inline constexpr std::uint32_t MaxHandOverBytes = 256 * 1024;

// One hand-over as the new copy sends it.
struct HandOverRecord {
    std::uint32_t processId = 0;
    std::u16string commandLine;
};

// Answers one hand-over with a 32-bit reply; std::nullopt closes the connection unanswered.
using HandOverHandler = std::function<std::optional<std::uint32_t>(const HandOverRecord&)>;

// The rendezvous of the copies of one program file: a lock file that decides which copy
// is the running one, and a Unix-domain socket (0600, in a folder only the user can
// enter, peers checked to be the user's own) on which the running copy answers.
class InstanceChannel {
  public:
    // How the attempt to become the running copy ended.
    struct Outcome {
        enum Kind {
            Owner,       // this process holds the lock and listens; no other copy runs
            Answered,    // a running copy answered; reply holds its answer
            Unanswered,  // a running copy holds the lock but closed without an answer
            TimedOut,    // a running copy holds the lock but gave no answer in time
            NoListener,  // a copy holds the lock but did not start listening in time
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
    // running copy and waits for its answer. listenWait bounds the wait for a copy that
    // holds the lock to start listening; replyWait bounds the wait for its answer.
    Outcome ClaimOrHandOver(const HandOverRecord& record, std::chrono::milliseconds listenWait,
                            std::chrono::milliseconds replyWait);

    // After Owner: answers each complete record with handler, inside the Qt event loop of
    // the thread that runs it (it starts once a QCoreApplication exists). Records from
    // other users, short or oversized records are dropped without an answer.
    void Serve(HandOverHandler handler);

    std::filesystem::path SocketPath() const;
    std::filesystem::path LockPath() const;

    struct State;  // implementation detail

  private:
    std::unique_ptr<State> d;
};

// The folder that holds the channels: $XDG_RUNTIME_DIR when it is the user's own and
// closed to others, else a 0700 folder of the user's own under the temporary folder.
// Throws std::runtime_error when neither is usable.
std::filesystem::path InstanceChannelFolder();

// This process's command line as one text: the arguments joined with blanks, an
// argument that is empty or holds a blank or a double quote written in double quotes.
std::u16string ProcessCommandLine();
std::u16string JoinCommandLine(const std::vector<std::string>& arguments);

std::uint32_t CurrentProcessId();

}  // namespace platform
