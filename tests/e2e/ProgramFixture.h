// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "support/TestFiles.h"
#include "support/XDisplay.h"

// The built program on a virtual X display of its own (Xvfb, one per test), with its home
// and XDG folders in a temporary folder and no D-Bus session. The program is copied into that
// folder: a writable program folder keeps the settings beside the program, so they are found there.
namespace e2e {

using namespace testsupport;

inline const QString kWindowTitle = QStringLiteral("^Einstellungen Motivkarussell$");
// Without a tray the window shows after the program's 30 s wait for one.
constexpr auto kAfterTheTrayWait = 45s;
// How long a window that must not show is watched for: nothing the program does marks
// that it decided against showing one, so only time can tell.
constexpr auto kNoWindowWatch = 2s;

// The tray icon: a window of the program's class embedded below the tray host's window
// and shown there; its id, or an empty text.
QString TrayIconWindow();
bool TrayIconShown();

// The first visible window whose title matches, or an empty text.
QString WindowId(const QString& titlePattern);
bool SettingsWindowShown();

// A click of the left button at a point of a window, given in the window's own coordinates.
void ClickAt(const QString& window, int x, int y, int clicks = 1);

// Clicks at a point of a window until the click has done what it should. A window just
// shown takes clicks only once Qt has laid it out, which nothing outside the program sees.
bool ClickUntil(const QString& window, int x, int y, const std::function<bool()>& done);

// Keys typed into a window. Without a window manager the keyboard follows the pointer,
// so the pointer is moved into the window first.
void PressKeysIn(const QString& window, const QStringList& keys);

void WriteAll(const QString& path, const QByteArray& bytes);

// What a user sees over time: one pixel of the root window, looked at all the time from a
// thread of its own, also while the test clicks and types, and each change of its colour
// with the moment it was seen.
class RootChanges {
  public:
    // The change happened after notBeforeMs, the last look that still saw the old colour,
    // and by atMs, when it was seen.
    struct Change {
        qint64 notBeforeMs;
        qint64 atMs;
        QString colour;
    };

    // What the root window shows now is no change.
    RootChanges(int x, int y);
    ~RootChanges();
    RootChanges(const RootChanges&) = delete;
    RootChanges& operator=(const RootChanges&) = delete;

    // Waits until count more changes were seen; false when the limit passed first.
    bool WaitForMore(int count, std::chrono::milliseconds limit = 20s);

    size_t Count() const;

    // The changes from index first on follow the cycle of colours, each the next one.
    void ExpectCycle(size_t first, const QStringList& cycle) const;

    // The changes from index first on come one interval apart. A look at the screen takes
    // long on a loaded machine, so each gap is bounded by the looks around both changes:
    // the longest it can have been may not fall short of the interval by more than the 0.4 s
    // a slow rendering may cost, and the median gap as seen, which one late change does not
    // move, lies within 0.8 s above the interval.
    void ExpectSpacing(size_t first, qint64 intervalMs) const;

  private:
    void Look();
    std::vector<Change> Changes() const;

    const int x_, y_;
    QString last_;
    QElapsedTimer clock_;
    qint64 lastLook_ = 0;
    mutable std::mutex mutex_;
    std::vector<Change> changes_;
    std::atomic<bool> stop_ = false;
    std::unique_ptr<QThread> watcher_;
};

class Program : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    void StartDisplay();

    void StartProgram(const QStringList& arguments = {});

    // Starts the program file, as the ordinary user "nobody" once AsOrdinaryUser was called.
    void Launch(QProcess& process, const QStringList& arguments);

    // Write bits do not stop root: the program then runs as "nobody", who owns the test's
    // folders. False when the test cannot switch users.
    bool AsOrdinaryUser();

    // Another start of the same program file; returns it once it has been started.
    std::unique_ptr<QProcess> StartAgain(const QStringList& arguments);

    // Another start that is expected to end by itself; returns its exit code, and what it
    // wrote to stderr when asked to.
    int RunAgain(const QStringList& arguments, QString* errors = nullptr);

    void StartTrayHost();

    // XFCE's panel with its status tray alone (XEmbed and StatusNotifierItem), on the session
    // bus of StartSessionBusWithMonitor.
    void StartXfcePanel();

    void StartBeforeTheTrayThatThenRestarts(const std::function<void()>& startTray,
                                            const std::function<void()>& restartTray);

    // A window manager, which minimises a window by unmapping it.
    void StartWindowManager();

    // A private session bus and a monitor that records the notifications sent on it.
    void StartSessionBusWithMonitor();
    QString Monitored();

    // Ends the program the way kill, Ctrl+C or the session do; returns its exit code.
    int EndProgram(int signal = SIGTERM);

    // The same, and the program must be gone within 2 s of the signal.
    int EndProgramPromptly(int signal);

    QString PngPicture(const QString& path, const QColor& colour);

    // A settings file as a previous run left it.
    void WriteSettings(const QByteArray& controlKeys);

    // Red, green and blue pictures, changed in this order by the given run mode.
    void WriteRotation(const QByteArray& runMode, const QByteArray& minutes);

    // Red and blue pictures in run mode 0, the program started with its window shown: what
    // a "-next" from another start then changes.
    void StartManualWithRedAndBlue(const QByteArray& moreKeys = {});

    QString SettingsFile() const { return bin_ + "motivkarussell.ini"; }
    QString ListFile() const { return bin_ + "Wallpaper.list"; }

    QString screen_ = "1024x768x24";
    QTemporaryDir root_;
    QString bin_, home_, pictures_;
    QProcessEnvironment environment_;
    QProcess display_;
    QProcess bus_;
    QProcess monitor_;
    QString monitored_;
    // Tests that read what the program writes to stderr set SeparateChannels.
    QProcess::ProcessChannelMode channels_ = QProcess::ForwardedChannels;
    QProcess program_;
    QProcess trayHost_;
    QProcess watcher_;
    QProcess windowManager_;
    bool ordinaryUser_ = false;
};

}  // namespace e2e
