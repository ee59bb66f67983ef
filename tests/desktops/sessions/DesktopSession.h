// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A real desktop started for one test: its display (Xvfb, or sway's or gnome-shell's
// headless Wayland outputs), a private session bus where it needs one, its home and XDG
// folders in a temporary folder, and the programs that draw the background. All of it
// ends with the session.
class DesktopSession {
  public:
    virtual ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Two monitors of different sizes instead of one, from the start on: a lower one at the
    // left and the primary at its right, neither at the origin; called before Start.
    void SplitIntoTwoMonitors() { twoMonitors_ = true; }
    static constexpr QRect kLeftMonitor{0, 384, 512, 384};
    static constexpr QRect kRightMonitor{512, 0, 512, 768};
    // The same two monitors, but the right one alone at first; AddLeftMonitor switches the
    // left one on. Called before Start.
    void StartWithTheRightMonitorAlone() {
        twoMonitors_ = true;
        rightAlone_ = true;
    }
    // An empty text once the left monitor is on beside the right one, else what went wrong.
    virtual QString AddLeftMonitor() { return "this desktop cannot add a monitor"; }
    // The same once the left monitor is off again and the right one is the primary.
    virtual QString RemoveLeftMonitor() { return "this desktop cannot remove a monitor"; }
    // Where the screenshot's top-left corner lies on the desktop: the screen begins at the
    // right monitor while it is alone.
    QPoint ScreenshotOrigin() const { return rightAlone_ ? kRightMonitor.topLeft() : QPoint(); }
    // The monitors switched on, on the desktop.
    std::vector<QRect> Monitors() const;

    // Each returns an empty text on success, else what went wrong.
    QString Start();
    // The display (and bus) the desktop runs on, without anything drawing yet.
    virtual QString StartDisplay() = 0;
    // The component that draws the background.
    virtual QString StartDrawing() = 0;

    // The whole screen as the user sees it, in physical pixels; null when it cannot be
    // taken.
    virtual QImage Screenshot() = 0;

    // Where the desktop starts its tiles: the top-left corner, as Windows does.
    virtual QPoint TileOrigin(QSize screen, QSize tile) const {
        (void)screen;
        (void)tile;
        return {};
    }

    // Runs a program as the session's user, inside the session, to its end; returns its
    // exit code (-1 when it did not end), with its error output in `errors`.
    int Run(const QString& program, const QStringList& arguments, QString* errors = nullptr);

    // Which parts of the session have ended, with the end of their output; empty while
    // all run.
    QString EndedParts() const;

    // A folder of the session's user, made on first use.
    QString Folder(const QString& name) const;
    // A file the test made becomes the session's user's.
    void GiveToUser(const QString& path) const;

    // Starts a long-running part of the session, its output kept in a log beside it.
    // `part` names it (and its log) where one program runs twice.
    void Launch(const QString& program, const QStringList& arguments, QString part = {});
    // Where a part's output is kept.
    QString LogFile(const QString& part) const;

  protected:
    // Sway refuses root: a root test runs it, and everything in it, as nobody.
    explicit DesktopSession(bool refusesRoot);

    QStringList AsUser(const QStringList& command) const;
    // A part of the session not yet started, for a helper that starts it itself (not as
    // the session's user).
    QProcess& NewPart(const QString& part);
    // The end of a part's log, for error texts.
    QString LogTail(const QString& part) const;
    QByteArray Capture(const QString& program, const QStringList& arguments);

    QTemporaryDir root_;
    QProcessEnvironment environment_;
    bool twoMonitors_ = false;
    bool rightAlone_ = false;

  private:
    struct Part {
        QString name;
        std::unique_ptr<QProcess> process;
    };
    bool asNobody_;
    std::vector<Part> parts_;
};

// An X desktop on Xvfb (1024 × 768, -noreset) with a private session bus; with two
// monitors on Xorg's dummy driver instead.
class XDesktopSession : public DesktopSession {
  public:
    QImage Screenshot() override;
    QString AddLeftMonitor() override;
    QString RemoveLeftMonitor() override;
    // A mode of that size for one of the dummy driver's outputs (DUMMY0, DUMMY1), for
    // xrandr's --mode; an empty text on success.
    QString AddOutputMode(const QString& output, QSize size);

  protected:
    // currentDesktop: what XDG_CURRENT_DESKTOP says in the session.
    explicit XDesktopSession(const QString& currentDesktop);
    QString StartDisplay() override;
    // The two monitors' places, as StartDisplay made them.
    QString ArrangeOutputs();

  private:
    QString XServer() const;
    QString StartDummyXorg();
    QString PlaceOutputs();
};

// No desktop: the program draws the root window itself.
std::unique_ptr<DesktopSession> MakeBareX11Session();
std::unique_ptr<DesktopSession> MakeXfceSession();
std::unique_ptr<DesktopSession> MakeCinnamonSession();
std::unique_ptr<DesktopSession> MakeGnomeSession();
// gnome-shell as a headless Wayland compositor; the program runs as its Wayland client.
std::unique_ptr<DesktopSession> MakeGnomeWaylandSession();
std::unique_ptr<DesktopSession> MakeKdeSession();
std::unique_ptr<DesktopSession> MakeMateSession();
std::unique_ptr<DesktopSession> MakeSwaySession();
