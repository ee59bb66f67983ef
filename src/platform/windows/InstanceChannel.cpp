// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows channel: a named mutex decides which copy runs; the running copy's hidden
// window, of class key ("OneInstUtilWnd:" + program path), takes the record as
// WM_COPYDATA (dwData process id, cbData byte length, lpData the UTF-16 command line) and
// answers with the message result. A later reply goes to a window of the new copy, of
// class "OneInstReplyWnd:" + its process id, as a posted message.
#include "platform/InstanceChannel.h"

#include <QCryptographicHash>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "platform/Translation.h"
#include "platform/windows/Wide.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using Outcome = InstanceChannel::Outcome;

// The later reply's message: wParam LaterReplied with the reply in lParam, or LaterClosed.
constexpr UINT kLaterMessage = WM_APP + 0x4A;
constexpr WPARAM kLaterReplied = 1;
constexpr WPARAM kLaterClosed = 2;
constexpr auto kPollStep = std::chrono::milliseconds(20);

Outcome Result(Outcome::Kind kind, std::uint32_t reply = 0) {
    Outcome outcome;
    outcome.kind = kind;
    outcome.reply = reply;
    return outcome;
}

std::wstring ReplyClassName(std::uint32_t processId) {
    return L"OneInstReplyWnd:" + std::to_wstring(processId);
}

// Class names compare without case; so does the mutex's name, made from them.
std::wstring MutexName(const std::wstring& className) {
    std::wstring lowered = className;
    CharLowerBuffW(lowered.data(), DWORD(lowered.size()));
    const QByteArray hash = QCryptographicHash::hash(
        QByteArray::fromStdString(detail::Narrow(lowered)), QCryptographicHash::Sha256);
    return L"Local\\Motivkarussell-" + detail::Wide(hash.toHex().left(32).toStdString());
}

HWND CreateHiddenWindow(const std::wstring& className, WNDPROC procedure, void* state) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className.c_str();
    RegisterClassW(&windowClass);  // a class left from before is as good
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, className.c_str(), L"", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    return window;
}

// The new copy's side of one later reply: the first of reply and close counts.
struct LaterTarget {
    std::uint32_t processId = 0;
    bool done = false;
    void Post(WPARAM kind, std::uint32_t reply) {
        if (std::exchange(done, true)) return;
        if (HWND window = FindWindowW(ReplyClassName(processId).c_str(), nullptr))
            PostMessageW(window, kLaterMessage, kind, LPARAM(reply));
    }
    ~LaterTarget() { Post(kLaterClosed, 0); }
};

}  // namespace

struct InstanceChannel::State {
    std::wstring className;
    HANDLE mutex = nullptr;
    bool owner = false;
    HWND window = nullptr;
    HandOverHandler handler;
    // The new copy: its reply window and the running copy's process, whose end closes.
    HWND replyWindow = nullptr;
    HANDLE runningProcess = nullptr;

    bool TryLock() {
        if (!owner) {
            const DWORD waited = WaitForSingleObject(mutex, 0);
            owner = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        }
        return owner;
    }

    LRESULT Answer(const COPYDATASTRUCT& data) {
        if (!handler || data.cbData > MaxHandOverBytes) return 0;
        HandOverRecord record;
        record.processId = std::uint32_t(data.dwData);
        const auto* units = static_cast<const char16_t*>(data.lpData);
        if (units) record.commandLine.assign(units, data.cbData / 2);  // an odd byte is left
        auto target = std::make_shared<LaterTarget>();
        target->processId = record.processId;
        const LaterReply later = [target](std::uint32_t reply) {
            target->Post(kLaterReplied, reply);
        };
        const std::optional<std::uint32_t> reply = handler(record, later);
        return reply ? LRESULT(*reply) : 0;
    }
};

namespace {

LRESULT CALLBACK UtilWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state =
        reinterpret_cast<InstanceChannel::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COPYDATA && wParam == 0 && lParam != 0 && state)
        return state->Answer(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

// Polls for the running copy's window until the deadline; nullptr when it has none.
HWND FindRunningWindow(InstanceChannel::State& state, Clock::time_point deadline) {
    for (;;) {
        if (HWND window = FindWindowW(state.className.c_str(), nullptr)) return window;
        if (Clock::now() >= deadline || state.TryLock()) return nullptr;
        std::this_thread::sleep_for(kPollStep);
    }
}

}  // namespace

InstanceChannel::InstanceChannel(const std::string& key) : d(std::make_unique<State>()) {
    d->className = detail::Wide(key);
    std::replace(d->className.begin(), d->className.end(), L'/', L'\\');
    d->mutex = CreateMutexW(nullptr, FALSE, MutexName(d->className).c_str());
}

InstanceChannel::~InstanceChannel() {
    if (d->window) DestroyWindow(d->window);
    if (d->replyWindow) DestroyWindow(d->replyWindow);
    if (d->runningProcess) CloseHandle(d->runningProcess);
    if (d->mutex) {
        if (d->owner) ReleaseMutex(d->mutex);
        CloseHandle(d->mutex);
    }
}

std::filesystem::path InstanceChannel::SocketPath() const {
    return {};  // no socket: the window is found by its class
}

std::filesystem::path InstanceChannel::LockPath() const {
    return {};  // no lock file: the lock is a named mutex
}

InstanceChannel::Outcome InstanceChannel::ClaimOrHandOver(const HandOverRecord& record,
                                                          std::chrono::milliseconds listenWait,
                                                          std::chrono::milliseconds replyWait) {
    if (!d->mutex) {
        Outcome outcome = Result(Outcome::Unavailable);
        outcome.error = WithArguments(
            TranslatedEarly("InstanceChannel",
                            "Die Sperre der laufenden Kopie kann nicht angelegt werden: %1"),
            {detail::SystemMessage(GetLastError())});
        return outcome;
    }
    if (d->TryLock()) return Result(Outcome::Owner);
    HWND running = FindRunningWindow(*d, Clock::now() + listenWait);
    if (d->owner) return Result(Outcome::Owner);
    if (!running) return Result(Outcome::NoListener);

    DWORD runningId = 0;
    GetWindowThreadProcessId(running, &runningId);
    d->runningProcess = OpenProcess(SYNCHRONIZE, FALSE, runningId);
    d->replyWindow = CreateHiddenWindow(ReplyClassName(record.processId), DefWindowProcW, nullptr);

    const std::size_t units =
        std::min<std::size_t>(record.commandLine.size(), MaxHandOverBytes / 2);
    COPYDATASTRUCT data{};
    data.dwData = record.processId;
    data.cbData = DWORD(2 * units);
    data.lpData = const_cast<char16_t*>(record.commandLine.data());
    DWORD_PTR reply = 0;
    if (!SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                             UINT(replyWait.count()), &reply)) {
        return Result(GetLastError() == ERROR_TIMEOUT ? Outcome::TimedOut : Outcome::Unanswered);
    }
    // 0 is what a closed connection gives: a handler without an answer.
    if (reply == 0) return Result(Outcome::Unanswered);
    return Result(Outcome::Answered, std::uint32_t(reply));
}

InstanceChannel::Outcome InstanceChannel::AwaitLaterReply(std::chrono::milliseconds wait) {
    if (!d->replyWindow) return Result(Outcome::Unanswered);
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, d->replyWindow, kLaterMessage, kLaterMessage, PM_REMOVE)) {
            if (message.wParam == kLaterReplied)
                return Result(Outcome::Answered, std::uint32_t(message.lParam));
            return Result(Outcome::Unanswered);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Result(Outcome::TimedOut);
        const DWORD handles = d->runningProcess ? 1 : 0;
        const DWORD woke = MsgWaitForMultipleObjects(handles, &d->runningProcess, FALSE,
                                                     DWORD(left.count()), QS_POSTMESSAGE);
        // A reply posted just before the end still counts.
        if (handles && woke == WAIT_OBJECT_0 &&
            !PeekMessageW(&message, d->replyWindow, kLaterMessage, kLaterMessage, PM_NOREMOVE)) {
            return Result(Outcome::Unanswered);
        }
    }
}

void InstanceChannel::Serve(HandOverHandler handler) {
    d->handler = std::move(handler);
    if (!d->window) d->window = CreateHiddenWindow(d->className, UtilWindowProc, d.get());
}

}  // namespace platform
