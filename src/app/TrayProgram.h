// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/ProgramCommand.h"
#include "carousel/Carousel.h"
#include "instance/OneInstance.h"

class QMenu;
class QSystemTrayIcon;
class QWidget;
class TInstanceCheck;
class Thintergrundbildeinstellungen;

// What the program needs from the desktop around it. Members left empty get the real
// service (ShowBalloon empty: the tray or the desktop's notifications).
struct ProgramServices {
    CarouselServices core;
    // Whether a notification area exists; without one the window is shown and never hidden.
    std::function<bool()> TrayAvailable;
    std::function<void(const QString& title, const QString& text)> ShowBalloon;
    std::function<void(QWidget* owner)> ShowAboutDialog;
    std::function<void(const QString& title, const QString& programPath, const QString& arguments)>
        CreateAutostartShortcut;
    QStringList Arguments;  // the command line without the program path
    QString ProgramPath;
};

ProgramServices DefaultProgramServices();

// The running program: its core, the tray icon with its menu, the component that refuses a
// second start, and the settings window, which is built only when it is first shown. The
// tray, a second start's commands and requests to end talk to this object and the core,
// never to the window's controls.
class TrayProgram : public QObject {
    Q_OBJECT
  public:
    explicit TrayProgram(ProgramServices services = DefaultProgramServices());
    // Saves everything once more on the way out.
    ~TrayProgram() override;

    // Start-up: the "-reg" switch, then the core's start (the first change, where the run
    // mode makes one). Without a notification area the window is shown, and so it is on the
    // very first start, when no settings file exists yet.
    void Start();

    // Carries out Next, Show and Quit, in order, once the event loop runs: after a start
    // or after the answer to a second start's hand-over, which thus never waits for them.
    // report, when given, gets the outcome once: before a failure's box opens, else when
    // the commands are done (for Quit: saved, just before the end).
    void RunCommands(const QList<ProgramCommand>& commands, OutcomeReply::Send report = {});
    // Ends the program on a request from outside (a signal, the end of the session), also
    // while a modal box or dialog is open: saves every part it can, reports what could not
    // be saved without a box, and ends.
    void Terminate();
    // What main returns: ExitFailure when the save on the way out left something unsaved.
    int ExitStatus() const;

    // The tray menu's commands; the window's buttons use them too.
    void Zeigen1Click();
    void letztesbild1Click();
    void DateinamedesletztenBildesindieZwischenablage1Click();
    void Test_Changewallpaper();
    void RescanbutClick();
    void Hintergrundbutclick();
    void Autostartclick();
    void HilfeClick();
    void Info1Click();
    void Beenden2Click();
    // The window minimised or OK pressed: hidden to the tray, or minimised without one.
    void ApplicationEvents1Minimize();

    // The ordinary close: saves everything; false when that failed and the program runs on
    // (unless it was asked to end from outside, when every part it can is saved).
    bool Formclose();

    Carousel& Core() { return core_; }
    const ProgramServices& Services() const { return services_; }
    // Null until the window is first shown.
    Thintergrundbildeinstellungen* Window() const { return window_.get(); }
    Thintergrundbildeinstellungen& EnsureWindow();
    QMenu* PopupMenu() const { return PopupMenu2.get(); }
    QSystemTrayIcon* Tray() const { return TrayIcon.get(); }

    // Runs a command inside the one guard: errors show a message box, the program runs on;
    // beforeBox runs first.
    bool Guarded(const std::function<void()>& command, const std::function<void()>& beforeBox = {});

  signals:
    // The program ends: the event loop is to stop.
    void ProgramEnds();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateMenu();
    void CreateTray();
    void InstanceCheck1NewInstance(TInstanceCheck* Sender, std::uint32_t ProcessId,
                                   StringList& Params, bool& Allow, OutcomeReply& Outcome);
    void ShowInFront();
    void ShowForFirstStart();
    void ShowBalloon(const QString& text);
    void OnTrayActivated(int reason);
    // False when something could not be saved.
    bool SaveOnTheWayOut();
    QWidget* BoxParent() const;
    // The core's services, its balloons shown by this program's tray.
    CarouselServices CoreServices();

    ProgramServices services_;
    // Refuses every second start of the program; carries out the commands it brings.
    TInstanceCheck* InstanceCheck1 = nullptr;
    Carousel core_;
    std::unique_ptr<QMenu> PopupMenu2;
    std::unique_ptr<QSystemTrayIcon> TrayIcon;
    std::unique_ptr<Thintergrundbildeinstellungen> window_;
    bool ending_ = false;
    bool ended_ = false;
    QStringList reportedOnTheWayOut_;
    // The outcome of a second start's Quit, told by Formclose.
    OutcomeReply::Send quitReport_;
};
