// SPDX-License-Identifier: GPL-3.0-or-later
// The running copy's hand-over record parser, through its real socket: whatever bytes a
// local process sends, a whole record (process id, byte length, UTF-16LE command line)
// gets one reply and reaches the component with exactly its command line; anything
// shorter or oversized is closed without an answer. Never a crash.
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <chrono>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "instance/InstanceCheck.h"
#include "instance/OneInstance.h"
#include "platform/InstanceChannel.h"
#include "support/UnixSocket.h"

namespace {

using namespace std::chrono_literals;

struct RunningCopy {
    std::unique_ptr<QGuiApplication> application;
    std::unique_ptr<platform::InstanceChannel> channel;
    std::unique_ptr<TInstanceCheck> check;
    std::uint32_t seenProcessId = 0;
    QString seenCommandLine;
    bool seen = false;
};

RunningCopy& TheRunningCopy() {
    static RunningCopy copy = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::string runtime = fuzz::ScratchFile("runtime-XXXXXX").toStdString();
        fuzz::Require(mkdtemp(runtime.data()) != nullptr, "a private runtime folder");
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        static int argc = 1;
        static char name[] = "fuzz_handover";
        static char* argv[] = {name, nullptr};
        RunningCopy made;
        made.application = std::make_unique<QGuiApplication>(argc, argv);
        made.channel = std::make_unique<platform::InstanceChannel>("OneInstUtilWnd:/fuzz/" +
                                                                   std::to_string(getpid()));
        const auto outcome = made.channel->ClaimOrHandOver({1, u"first"}, 1s, 1s);
        fuzz::Require(outcome.kind == platform::InstanceChannel::Outcome::Owner, "owner");
        made.channel->Serve(
            [](const platform::HandOverRecord& record, const platform::LaterReply&) {
                return std::optional<std::uint32_t>(
                    UtilWindowProc(record.processId, record.commandLine));
            });
        InstanceCheckStartup();
        return made;
    }();
    if (!copy.check) {
        copy.check = std::make_unique<TInstanceCheck>();
        copy.check->OnNewInstance = [](TInstanceCheck*, std::uint32_t processId, StringList& params,
                                       bool& allow, OutcomeReply&) {
            RunningCopy& self = TheRunningCopy();
            self.seen = true;
            self.seenProcessId = processId;
            self.seenCommandLine = params.Items().join(u' ');
            allow = true;
        };
    }
    return copy;
}

std::uint32_t Le32(const std::uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
}

// Sends the bytes, ends the sending side and collects the reply while the copy's event
// loop runs in this thread.
std::string Exchange(RunningCopy& copy, const std::uint8_t* data, size_t size) {
    // The scratch folder's path may be longer than a socket address holds.
    const int fd = testsupport::ConnectUnixSocket(copy.channel->SocketPath(), SOCK_NONBLOCK);
    fuzz::Require(fd >= 0, "the socket takes connections");
    size_t sent = 0;
    std::string reply;
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        if (sent < size) {
            const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0) sent += size_t(n);
            if (n < 0 && errno != EAGAIN) sent = size;  // the copy closed early
            if (sent == size) shutdown(fd, SHUT_WR);
        }
        QCoreApplication::processEvents();
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 1) > 0) {
            char chunk[64];
            const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got > 0) reply.append(chunk, size_t(got));
            closed = got == 0 || (got < 0 && errno != EAGAIN);
        }
    }
    close(fd);
    fuzz::Require(closed, "the copy closes every connection in time");
    return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    RunningCopy& copy = TheRunningCopy();
    copy.seen = false;
    const std::string reply = Exchange(copy, data, size);
    const bool whole = size >= 8 && Le32(data + 4) <= platform::MaxHandOverBytes &&
                       size >= 8 + size_t(Le32(data + 4));
    if (!whole) {
        fuzz::Require(reply.empty() && !copy.seen, "no answer to a record that is not whole");
        return 0;
    }
    fuzz::Require(reply.size() == 4 &&
                      Le32(reinterpret_cast<const std::uint8_t*>(reply.data())) == ReplyAllow,
                  "one reply to a whole record");
    std::u16string commandLine(Le32(data + 4) / 2, u'\0');
    for (size_t i = 0; i < commandLine.size(); ++i) {
        commandLine[i] = char16_t(data[8 + 2 * i] | data[9 + 2 * i] << 8);
    }
    StringList items;
    SplitCommandLine(QString::fromStdU16String(commandLine), items);
    fuzz::Require(copy.seen && copy.seenProcessId == Le32(data) &&
                      copy.seenCommandLine == items.Items().join(u' '),
                  "the component gets the record's process id and command line");
    return 0;
}
