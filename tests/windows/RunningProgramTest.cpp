// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, driven as the system and a user drive it: tests/windows/run-under-wine
// starts motivkarussell.exe and names its full path in MK_RUNNING_PROGRAM; without it these
// tests are skipped.
#include <QFile>
#include <QString>

#include "platform/ShellFolders.h"
#include "platform/windows/ShellLink.h"
#include "windows/WindowsTestSupport.h"

#include <shlobj.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Where the autostart button sits in the settings window's client area.
constexpr POINT kAutostartButtonCentre{275 + 40, 408 + 15};

std::wstring EnvironmentText(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, DWORD(std::size(value)));
    return length < std::size(value) ? std::wstring(value, length) : std::wstring();
}

std::wstring WindowTitle(HWND window) {
    wchar_t title[256] = {};
    return std::wstring(title, size_t(GetWindowTextW(window, title, int(std::size(title)))));
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// Wine hands input that this process sends to the other program only while this one
// takes its messages.
void TakeMessagesFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
}

template <typename Found>
auto WaitFor(std::chrono::milliseconds limit, Found found) -> decltype(found()) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (auto result = found()) return result;
        if (std::chrono::steady_clock::now() > deadline) return {};
        TakeMessagesFor(100ms);
    }
}

void SendMouseButton(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

void SendKey(WORD key) {
    INPUT inputs[2]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof inputs[0]);
}

// A left click through the system's input queue, as the mouse gives it. A window that has
// just come to the front takes clicks once Qt has laid it out and painted it.
void Click(HWND window, POINT clientPoint) {
    std::this_thread::sleep_for(1500ms);
    ClientToScreen(window, &clientPoint);
    SetCursorPos(clientPoint.x, clientPoint.y);
    std::this_thread::sleep_for(200ms);
    SendMouseButton(MOUSEEVENTF_LEFTDOWN);
    SendMouseButton(MOUSEEVENTF_LEFTUP);
}

// A plain window of this process, in front while it lives.
class WindowInTheWay {
  public:
    WindowInTheWay() {
        static const ATOM windowClass = [] {
            WNDCLASSW description{};
            description.lpfnWndProc = DefWindowProcW;
            description.hInstance = GetModuleHandleW(nullptr);
            description.lpszClassName = L"MkWindowInTheWay";
            return RegisterClassW(&description);
        }();
        window_ = CreateWindowExW(0, MAKEINTATOM(windowClass), L"in the way",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        SetForegroundWindow(window_);
        front_ = WaitFor(10s, [this] { return GetForegroundWindow() == window_; });
    }
    ~WindowInTheWay() { DestroyWindow(window_); }
    WindowInTheWay(const WindowInTheWay&) = delete;
    WindowInTheWay& operator=(const WindowInTheWay&) = delete;

    bool InFront() const { return front_; }

  private:
    HWND window_ = nullptr;
    bool front_ = false;
};

class RunningProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        program_ = EnvironmentText(L"MK_RUNNING_PROGRAM");
        if (program_.empty()) GTEST_SKIP() << "MK_RUNNING_PROGRAM not set";
    }

    // The running copy's instance window, once it is there (nullptr after 10 s).
    HWND InstanceWindow() const {
        const std::wstring className = L"OneInstUtilWnd:" + program_;
        return WaitFor(10s, [&className] { return FindWindowW(className.c_str(), nullptr); });
    }

    // Starts the program again, as a user does, from another program in front: what an
    // earlier test left in front cannot pass for what this start brings. Its exit status.
    std::optional<DWORD> StartAgain(const std::wstring& command = {}) {
        inTheWay_ = std::make_unique<WindowInTheWay>();
        EXPECT_TRUE(inTheWay_->InFront());
        std::wstring commandLine = L"\"" + program_ + L"\"";
        if (!command.empty()) commandLine += L" " + command;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(program_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &process)) {
            return std::nullopt;
        }
        std::optional<DWORD> status;
        DWORD code = 0;
        if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(process.hProcess, &code)) {
            status = code;
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return status;
    }

    // A visible window of the process other than the given one in front, once it comes
    // (nullptr after 10 s).
    static HWND WindowInFront(DWORD process, HWND other = nullptr) {
        return WaitFor(10s, [process, other]() -> HWND {
            HWND front = GetForegroundWindow();
            const bool wanted =
                front && front != other && ProcessOf(front) == process && IsWindowVisible(front);
            return wanted ? front : nullptr;
        });
    }

    std::wstring program_;
    std::unique_ptr<WindowInTheWay> inTheWay_;
};

TEST_F(RunningProgram, ItsInstanceWindowIsNamedAfterItsFullPath) {
    EXPECT_NE(InstanceWindow(), nullptr);
}

// Run on the program's very first start, without a settings file: its window is in front
// at once, as nothing would otherwise tell that no run mode is chosen yet.
TEST_F(RunningProgram, TheVeryFirstStartShowsItsWindowInFront) {
    HWND instance = InstanceWindow();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(WindowInFront(ProcessOf(instance)), nullptr);
}

// As from the start menu: the icon may sit hidden in the notification area's overflow, so
// the running copy's window comes to the front.
TEST_F(RunningProgram, AStartWithoutCommandBringsItsWindowToTheFront) {
    HWND instance = InstanceWindow();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(StartAgain(), std::optional<DWORD>(0));
    EXPECT_NE(WindowInFront(ProcessOf(instance)), nullptr)
        << "no window of the running copy came to the front";
}

TEST_F(RunningProgram, AStartWithShowBringsItsWindowToTheFrontInTheUsersLanguage) {
    HWND instance = InstanceWindow();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(StartAgain(L"-show"), std::optional<DWORD>(0));
    HWND window = WindowInFront(ProcessOf(instance));
    ASSERT_NE(window, nullptr) << "no window of the running copy came to the front";
    // Qt adds the program's name to a title that does not end with it; both titles do.
    const bool german = PRIMARYLANGID(GetUserDefaultLangID()) == LANG_GERMAN;
    EXPECT_EQ(WindowTitle(window),
              german ? L"Einstellungen Motivkarussell" : L"Settings \u2014 Motivkarussell");
}

TEST_F(RunningProgram, TheAutostartButtonWritesALinkTheShellResolves) {
    HWND instance = InstanceWindow();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(StartAgain(L"-show"), std::optional<DWORD>(0));
    HWND window = WindowInFront(ProcessOf(instance));
    ASSERT_NE(window, nullptr);
    const QString link =
        QString::fromStdString(platform::SpecialFolderPath(CSIDL_STARTUP)) + "/motivkarussell.lnk";
    QFile::remove(link);

    // On a loaded machine the window may come to the front before Qt takes clicks there:
    // the click is repeated while the window stays in front with no box over it (the
    // program writes the link before its box shows).
    std::optional<platform::ShellLinkFields> fields;
    for (int click = 0; click < 5 && !fields && GetForegroundWindow() == window; ++click) {
        Click(window, kAutostartButtonCentre);
        fields = WaitFor(3s, [&link] { return platform::ReadShellLink(link.toStdString()); });
    }
    ASSERT_TRUE(fields) << "no link the shell resolves at " << link.toStdString();
    EXPECT_EQ(QString::fromStdString(fields->target), QString::fromStdWString(program_));
    EXPECT_EQ(fields->arguments, "-auto");
    // The confirmation box comes to the front; Enter closes it.
    ASSERT_NE(WindowInFront(ProcessOf(instance), window), nullptr);
    SendKey(VK_RETURN);
    EXPECT_TRUE(WaitFor(10s, [window] { return GetForegroundWindow() == window; }));
}

}  // namespace
