#pragma once

#include <QColor>
#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/LongTimer.h"
#include "app/ProgramCommand.h"
#include "scan/StringList.h"
#include "settings/TextFile.h"

class ColourButton;
class IniDocument;
class TInstanceCheck;
class FolderPathEdit;
class NumericEdit;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTimer;
class QUrl;
class RadioGroup;

// What the window needs from the world outside it. The defaults are the real services;
// tests replace single members (clock, random numbers, dialogs, the desktop). Members
// left empty get the real service; ShowBalloon empty: the tray or desktop notifications,
// MonotonicMs empty: the steady clock.
struct WindowServices {
    std::function<QDateTime()> Now;
    LongTimer::Clock MonotonicMs;         // the change timer's clock
    std::function<int(int)> RandomBelow;  // uniform in 0 .. n - 1
    // Whether a notification area exists; without one the window is never hidden.
    std::function<bool()> TrayAvailable;
    std::function<void(const QString& title, const QString& text)> ShowBalloon;
    // The chosen colour, or nothing when the user cancels.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> ChooseColour;
    std::function<void(const QUrl& url)> OpenUrl;
    std::function<void(QWidget* owner)> ShowAboutDialog;
    std::function<void(const QString& fileName, quint32 backgroundColour, int alignment,
                       int stretch)>
        ApplyWallpaper;
    std::function<void(const QString& title, const QString& programPath, const QString& arguments)>
        CreateAutostartShortcut;
    // Start-up hands in one that began reading before the window was built.
    std::function<void(const QString& filePath, StringList& list, TextEncoding& encoding)>
        LoadListFile;
    // How long run mode 2 waits before it ends the program; 0: the ten minutes.
    qint64 EndAfterMs = 0;
    QStringList Arguments;  // the command line without the program path
    QString ProgramPath;
};

WindowServices DefaultWindowServices();

// The settings window and main window: its handlers are the program's control logic.
// Created hidden; FormCreate runs as part of the construction, FormDestroy as part of
// the destruction.
class Thintergrundbildeinstellungen : public QWidget {
    Q_OBJECT
  public:
    explicit Thintergrundbildeinstellungen(WindowServices services = DefaultWindowServices());
    ~Thintergrundbildeinstellungen() override;

    // Run modes: the item index of Optionen.
    static constexpr int kRunModeNone = -1;
    static constexpr int kRunModeManual = 0;
    static constexpr int kRunModeAtStart = 1;
    static constexpr int kRunModeAtStartThenEnd = 2;
    static constexpr int kRunModeEveryMinutes = 3;
    static constexpr qint64 kEndAfterMs = 600000;

    // Handlers, each also reachable through its control or menu item.
    void Test_Changewallpaper();
    void Optionenclick();
    void Minutenexit();
    void ZeitakttimerTimer();
    void ApplicationEvents1Minimize();
    void Zeigen1Click();
    void Okbutclick();
    void Beenden2Click();
    void Hintergrundbutclick();
    void HilfeClick();
    void Info1Click();
    void letztesbild1Click();
    void DateinamedesletztenBildesindieZwischenablage1Click();
    void Autostartclick();
    void RescanbutClick();

    // Carries out Next, Show and Quit, in order, once the event loop runs: after a start
    // or after the answer to a second start's hand-over, which thus never waits for them.
    void RunCommands(const QList<ProgramCommand>& commands);
    // Ends the program on a request from outside (a signal, the end of the session), also
    // while a modal box or dialog is open: saves every part it can, reports what could
    // not be saved without a box, and closes.
    void Terminate();

    void LoadColorAndIndex();
    void StoreColorAndIndex(IniDocument& document) const;
    void SaveSettingsFile();
    void SaveColorAndIndex();
    void SaveAllSettings();
    void SucheBilder();
    void Searchfiles(const QString& Suchverzeichnis);

    // The run-time state.
    const StringList& Dateiliste() const { return Dateiliste_; }
    int Num() const { return Num_; }
    const QString& Lastname() const { return Lastname_; }
    std::optional<QDateTime> lastchanged() const { return lastchanged_; }

    QMenu* PopupMenu() const { return PopupMenu2; }
    QSystemTrayIcon* Tray() const { return TrayIcon; }

  signals:
    // The window was closed for good: the program ends.
    void ProgramEnds();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class TimerTask { ChangeWallpaper, EndProgram };

    void CreateControls();
    void CreateMenu();
    void CreateTray();
    void SetTabOrder();
    void FormCreate();
    void FormDestroy();
    void ObtainImageList();
    void DispatchRunMode();
    void CompleteServices();
    void SetTimerTask(TimerTask task);
    void OnTimerTick();
    void ApplyMinutesInterval();
    void ShowBalloon(const QString& text);
    void InstanceCheck1NewInstance(TInstanceCheck* Sender, std::uint32_t ProcessId,
                                   StringList& Params, bool& Allow);
    // A change now, and the next timed change one full interval later.
    void NextWallpaper();
    void ShowInFront();
    std::optional<int> PickImage();
    bool NoImageLeft() const;
    void ReportNoPictures();
    void OnTrayActivated(int reason);
    // The steps of SaveAllSettings, in their order.
    std::vector<std::function<void()>> SaveSteps();
    // Every step is tried, so one file that cannot be written does not cost the others.
    void SaveOnTheWayOut();
    // Runs a handler inside the one guard: errors show a message box, the program runs on.
    void Guarded(void (Thintergrundbildeinstellungen::*handler)());
    QAction* AddMenuItem(const char* name, const QString& caption, int image,
                         void (Thintergrundbildeinstellungen::*handler)());

    WindowServices services_;

    // Controls, in the order of their keys in the settings file.
    RadioGroup* Optionen = nullptr;
    RadioGroup* Bildoptionen = nullptr;
    RadioGroup* Strecken = nullptr;
    QCheckBox* Usedateiliste = nullptr;
    FolderPathEdit* verzeichnis = nullptr;
    QLineEdit* filter = nullptr;
    NumericEdit* Minuten = nullptr;
    QCheckBox* Quietmode = nullptr;
    QCheckBox* Sequentiell = nullptr;
    QCheckBox* Sortieren = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* filterLabel = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* testbut = nullptr;
    ColourButton* Hintergrundbut = nullptr;
    QPushButton* okbut = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* rescanbut = nullptr;
    QPushButton* Button1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;
    LongTimer* Timer = nullptr;
    QTimer* Zeitakttimer = nullptr;
    // Refuses every second start of the program; carries out the commands it brings.
    TInstanceCheck* InstanceCheck1 = nullptr;

    StringList Dateiliste_;
    TextEncoding listEncoding_ = TextEncoding::Utf8;
    int Num_ = 0;
    QString Lastname_;
    std::optional<QDateTime> lastchanged_;
    TimerTask timerTask_ = TimerTask::ChangeWallpaper;
    // Set when the minutes edit loses the focus to another control of the window, not
    // merely because the window was deactivated or hidden.
    bool minutesLeftForControl_ = false;
    // Said once until a change succeeds again, not at every tick.
    bool noPicturesReported_ = false;
    bool ending_ = false;
    QStringList reportedOnTheWayOut_;
};
