// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/ProgramCommand.h"
#include "carousel/Carousel.h"
#include "instance/OneInstance.h"
#include "platform/TrayHost.h"

class QMenu;
class QSystemTrayIcon;
class QWidget;
class TInstanceCheck;
class Thintergrundbildeinstellungen;

// What the program needs from the desktop around it. Members left empty get the real
// service (ShowBalloon empty: the tray or the desktop's notifications).
struct ProgramServices {
    CarouselServices Core;
    // Whether a notification area exists; without one the window shows after TrayWait
    // (DecideOnWindow) and is minimised instead of hidden.
    std::function<bool()> TrayAvailable;
    // Calls back, while the watch lives, whenever a notification area may have appeared.
    std::function<std::unique_ptr<platform::TrayHostWatch>(std::function<void()> appeared)>
        WatchForTrayHosts;
    // How long start-up waits for a notification area before it shows the window.
    std::chrono::milliseconds TrayWait = std::chrono::seconds(30);
    std::function<void(const QString& title, const QString& text)> ShowBalloon;
    std::function<void(QWidget* owner)> ShowAboutDialog;
    // False when no autostart entry could be written.
    std::function<bool(const QString& title, const QString& programPath, const QString& arguments)>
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
    // mode makes one), then the decision whether the window shows (DecideOnWindow).
    void Start();

    // Carries out a start's commands (::RunCommands); for Quit, report is told after the
    // save, just before the end.
    void RunCommands(const QList<ProgramCommand>& commands, OutcomeReply::Send report = {});
    // Ends the program on a request from outside (a signal, the end of the session), also
    // while a modal box or dialog is open or a scan runs: saves every part it can, reports
    // what could not be saved without a box, and ends.
    void Terminate();
    // What main returns: ExitFailure when the save on the way out left something unsaved.
    int ExitStatus() const;

    // The tray menu's commands; the window's buttons use them too.
    void Zeigen1Click();
    void letztesbild1Click();
    void DateinamedesletztenBildesindieZwischenablage1Click();
    void Test_Changewallpaper();
    void VorigesBild1Click();
    void WechselAnhalten1Click();
    void BildImOrdnerZeigen1Click();
    void BildInDenPapierkorb1Click();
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
    // The window shows at start-up on the very first start (no settings yet), and else only
    // where nothing else reaches the program: when no notification area comes within the
    // wait, and the autostart entry did not start it.
    void DecideOnWindow(bool firstStart);
    // The decision is made, or moot: nothing of the wait may wake the program any more.
    void StopWaitingForTray();
    void CreateMenu();
    // The items for the picture shown: back, pause, its file, the trash; after the change.
    void AddPictureItems();
    void EnablePictureItems();
    void ShowPaused(bool paused);
    void CreateTray();
    void InstanceCheck1NewInstance(TInstanceCheck* Sender, std::uint32_t ProcessId,
                                   StringList& Params, bool& Allow, OutcomeReply& Outcome);
    CommandActions ActionsForCommands();
    // Quit from a start's commands: report is told by Formclose, or Refused when the window
    // is in its close already.
    void QuitForSecondStart(OutcomeReply::Send report);
    // The entry that starts the program with the session; false when none could be written.
    bool CreateAutostartEntry();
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
    QTimer trayWait_{this};
    std::unique_ptr<platform::TrayHostWatch> trayWatch_;
    bool ending_ = false;
    bool ended_ = false;
    QStringList reportedOnTheWayOut_;
    // The outcome of a second start's Quit, told by Formclose.
    OutcomeReply::Send quitReport_;
};
