// SPDX-License-Identifier: GPL-3.0-or-later
// The one-instance channel between two threads of this process (the mutex belongs to a
// thread, so each thread counts as a copy): the running copy's window, the WM_COPYDATA
// record and its replies.
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "platform/InstanceChannel.h"
#include "platform/Process.h"
#include "windows/WindowsTestSupport.h"

namespace {

using namespace std::chrono_literals;
using platform::HandOverRecord;
using platform::InstanceChannel;
using Outcome = InstanceChannel::Outcome;

// Pumps this thread's messages, as the running copy's event loop does, until the
// future is ready.
template <typename T>
T PumpUntil(std::future<T>& result) {
    while (result.wait_for(0ms) != std::future_status::ready) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return result.get();
}

class WindowsInstanceChannel : public ::testing::Test {
  protected:
    // A program path of its own per test, so tests meet no window of another.
    const std::string path_ =
        "C:/Programme/Motivkarussell " + QUuid::createUuid().toString().toStdString() + "/mk.exe";
    const std::string key_ = "OneInstUtilWnd:" + path_;

    // The running copy's window class: the key, with the path's separators as Windows
    // writes them.
    std::wstring ClassName() const {
        std::wstring name = QString::fromStdString(key_).toStdWString();
        std::replace(name.begin(), name.end(), L'/', L'\\');
        return name;
    }

    // Makes `running` the running copy, answering every record with `reply` and keeping
    // it in `received`.
    static void ServeRecording(InstanceChannel& running, std::vector<HandOverRecord>& received,
                               std::uint32_t reply) {
        ASSERT_EQ(running.ClaimOrHandOver({1, u""}, 100ms, 100ms).kind, Outcome::Owner);
        running.Serve(
            [&received, reply](const HandOverRecord& record, const platform::LaterReply&) {
                received.push_back(record);
                return std::optional<std::uint32_t>(reply);
            });
    }

    // A start of another copy, on a thread of its own, that sees no messages of this one.
    Outcome StartAnotherCopy() const {
        return std::async(std::launch::async,
                          [this] {
                              InstanceChannel another(key_);
                              return another.ClaimOrHandOver({2, u""}, 300ms, 300ms);
                          })
            .get();
    }
};

TEST_F(WindowsInstanceChannel, TheRunningCopysWindowHasTheClassOfItsPathAndAnswersTheRecord) {
    InstanceChannel running(key_);
    std::vector<HandOverRecord> received;
    ASSERT_NO_FATAL_FAILURE(ServeRecording(running, received, 0xDA860081u));
    const std::wstring className = ClassName();
    HWND window = FindWindowW(className.c_str(), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_FALSE(IsWindowVisible(window));
    // Class names compare without case.
    std::wstring upper = className;
    CharUpperBuffW(upper.data(), DWORD(upper.size()));
    EXPECT_EQ(FindWindowW(upper.c_str(), nullptr), window);

    const std::u16string commandLine = u"\"C:\\Programme\\mk.exe\"  -next \"a\\\"b c\" äß€";
    std::future<Outcome> sent = std::async(std::launch::async, [&] {
        InstanceChannel second(key_);
        return second.ClaimOrHandOver({4242, commandLine}, 1000ms, 5000ms);
    });
    const Outcome outcome = PumpUntil(sent);
    EXPECT_EQ(outcome.kind, Outcome::Answered);
    EXPECT_EQ(outcome.reply, 0xDA860081u);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].processId, 4242u);
    EXPECT_TRUE(received[0].commandLine == commandLine);
}

// Records sent by hand, as another program would: the handler sees what the record
// holds; the rest goes to DefWindowProcW, which answers 0.
TEST_F(WindowsInstanceChannel, RawRecordsAreReadAsTheirFieldsSay) {
    InstanceChannel running(key_);
    std::vector<HandOverRecord> received;
    ASSERT_NO_FATAL_FAILURE(ServeRecording(running, received, 0xDA860080u));
    HWND window = FindWindowW(ClassName().c_str(), nullptr);
    ASSERT_NE(window, nullptr);
    const char16_t text[] = u"abc";
    struct Case {
        const char* what;
        WPARAM wParam;
        DWORD cbData;
        bool nullRecord;
        LRESULT expected;
        std::u16string expectedText;  // when the handler is reached
    };
    const Case cases[] = {
        {"whole text", 0, 6, false, 0xDA860080, u"abc"},
        {"odd length: the last byte is left", 0, 5, false, 0xDA860080, u"ab"},
        {"empty", 0, 0, false, 0xDA860080, u""},
        {"over the bound: dropped", 0, platform::MaxHandOverBytes + 2, false, 0, u""},
        {"wParam not 0", 1, 6, false, 0, u""},
        {"no record", 0, 0, true, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        COPYDATASTRUCT data{77, c.cbData, const_cast<char16_t*>(text)};
        const LRESULT result = SendMessageW(window, WM_COPYDATA, c.wParam,
                                            c.nullRecord ? 0 : reinterpret_cast<LPARAM>(&data));
        EXPECT_EQ(result, c.expected);
        if (c.expected == 0) {
            EXPECT_TRUE(received.empty());
        } else {
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0].processId, 77u);
            EXPECT_TRUE(received[0].commandLine == c.expectedText);
        }
    }
}

TEST_F(WindowsInstanceChannel, ALaterReplyFollowsOnTheSameHandOverOrItsEndIsSeen) {
    InstanceChannel running(key_);
    ASSERT_EQ(running.ClaimOrHandOver({1, u""}, 100ms, 100ms).kind, Outcome::Owner);
    platform::LaterReply kept;
    bool keep = true;
    running.Serve([&](const HandOverRecord&, const platform::LaterReply& later) {
        if (keep) kept = later;
        return std::optional<std::uint32_t>(0xDA860082u);
    });
    struct Case {
        const char* what;
        bool keep;
        std::optional<std::uint32_t> later;  // std::nullopt: the kept reply is dropped
        Outcome::Kind expected;
    };
    const Case cases[] = {
        {"replied", true, 7u, Outcome::Answered},
        {"kept, then dropped", true, std::nullopt, Outcome::Unanswered},
        {"never kept", false, std::nullopt, Outcome::Unanswered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keep = c.keep;
        std::promise<void> firstReplyArrived;
        std::promise<void> laterSent;
        std::future<Outcome> result = std::async(std::launch::async, [&] {
            InstanceChannel second(key_);
            const Outcome first = second.ClaimOrHandOver({9, u"x"}, 1000ms, 5000ms);
            EXPECT_EQ(first.reply, 0xDA860082u);
            firstReplyArrived.set_value();
            laterSent.get_future().wait();
            return second.AwaitLaterReply(5000ms);
        });
        std::future<void> arrived = firstReplyArrived.get_future();
        PumpUntil(arrived);
        if (c.later)
            kept(*c.later);
        else
            kept = nullptr;
        laterSent.set_value();
        const Outcome later = PumpUntil(result);
        EXPECT_EQ(later.kind, c.expected);
        if (c.later) {
            EXPECT_EQ(later.reply, *c.later);
        }
    }
}

TEST_F(WindowsInstanceChannel, WithoutTheRunningCopysWindowTheNewCopyFindsNoListener) {
    InstanceChannel running(key_);
    ASSERT_EQ(running.ClaimOrHandOver({1, u""}, 100ms, 100ms).kind, Outcome::Owner);
    // No Serve: the lock is held but nobody listens.
    EXPECT_EQ(StartAnotherCopy().kind, Outcome::NoListener);
}

TEST_F(WindowsInstanceChannel, TheLockIsFreeAgainOnceTheRunningCopyEnds) {
    std::optional<InstanceChannel> running(std::in_place, key_);
    ASSERT_EQ(running->ClaimOrHandOver({1, u""}, 100ms, 100ms).kind, Outcome::Owner);
    running.reset();
    EXPECT_EQ(StartAnotherCopy().kind, Outcome::Owner);
}

TEST(WindowsProcess, CommandLineAndArgumentsAreTheSystems) {
    EXPECT_TRUE(platform::ProcessCommandLine() ==
                std::u16string(reinterpret_cast<const char16_t*>(GetCommandLineW())));
    EXPECT_EQ(platform::CurrentProcessId(), GetCurrentProcessId());
    EXPECT_FALSE(platform::ProcessArguments().empty());
}

}  // namespace
