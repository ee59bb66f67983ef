// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "carousel/BackgroundScan.h"
#include "carousel/CarouselOptions.h"
#include "carousel/LongTimer.h"
#include "carousel/PictureHistory.h"
#include "scan/StringList.h"
#include "settings/TextFile.h"
#include "wallpaper/ApplyWallpaper.h"

class QTimer;

// What the core needs from the world outside it. Members left empty get the real service
// (ShowBalloon and OptionsSource: none). Tests replace single members.
struct CarouselServices {
    std::function<QDateTime()> Now;
    LongTimer::Clock MonotonicMs;         // the change timer's clock
    std::function<int(int)> RandomBelow;  // uniform in 0 .. n - 1
    std::function<void(const QString& fileName, quint32 backgroundColour, int alignment,
                       int stretch)>
        ApplyWallpaper;
    // With a picture for each monitor: the monitors a change covers, and the pictures
    // shown on them from left to right.
    std::function<MonitorOrder()> MonitorsForChange;
    std::function<void(const QStringList& fileNames, quint32 backgroundColour, int alignment,
                       int stretch)>
        ApplyMonitorWallpapers;
    // The folder scan behind a rescan, run on a thread of its own.
    BackgroundScan::Work ScanImageList;
    // Start-up hands in one that began reading before the core was built.
    std::function<void(const QString& filePath, StringList& list, TextEncoding& encoding)>
        LoadListFile;
    // A tray balloon titled with the program's name.
    std::function<void(const QString& text)> ShowBalloon;
    // A problem the user should learn of without a box: standard error and a desktop
    // notification.
    std::function<void(const QString& text)> ReportProblem;
    // How long run mode 2 waits before it ends the program; 0: the ten minutes.
    qint64 EndAfterMs = 0;
};

CarouselServices DefaultCarouselServices();

// The program's core: the options, the image list Dateiliste with its index Num, the last
// picture and when it was shown, the change timer and its task. It decides what a change,
// a rescan, a timer tick and a run mode do, and saves the settings, without any window.
// Operations throw on failure with the text the user is to see; the caller guards them.
// The timer's tick is the exception: its errors go to the tickFailed signal.
//
// While a settings window is open its controls are the options: OptionsSource, when set,
// is asked for them before every operation that reads them.
class Carousel : public QObject {
    Q_OBJECT
  public:
    static constexpr qint64 kEndAfterMs = 600000;
    // A monitor switched on or docked sends several events in a row.
    static constexpr int kScreensSettleMs = 500;

    explicit Carousel(CarouselServices services = DefaultCarouselServices(),
                      QObject* parent = nullptr);

    // Start-up without a window: the settings file is guarded and read once, the folder
    // checked, the list obtained and the run mode carried out.
    void Start();

    // The change cycle: rescans an empty list, picks, applies, tells the tray.
    void Test_Changewallpaper();
    // A change now, and the next timed change one full interval later.
    void NextWallpaper();
    // Back to the pictures shown before the current ones, and the next timed change one full
    // interval later; false when no earlier pictures are left. A change after a step back
    // walks forward through the ones stepped over before it picks new pictures.
    bool PreviousWallpaper();
    bool CanGoBack() const;
    // Holds the timed changes of "every N minutes" (never run mode 2's end) without touching
    // the options; resumed, the timer counts a full interval from then.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // Moves the current picture's file to the desktop's trash, drops it from the list and
    // the list file, and changes to the next picture. Throws, nothing changed, when the
    // file cannot go to the trash.
    void MoveCurrentToTrash();
    // The run mode or the minutes changed: the timer follows.
    void Optionenclick();
    // Leaving the minutes field: sets the interval and changes at once.
    void Minutenexit();
    // Rebuilds the list from the folder and saves the list file. The folder is read on a
    // thread of its own while the event loop runs on; the program's end cuts the scan short
    // (CutShortByTheEnd), leaving the list and the list file as they were. False, with
    // nothing done, when the folder text names no folder.
    bool SucheBilder();
    // A rescan asked for by the user writes the list file even when there is no folder to
    // scan: the file then holds the list in use again.
    void RescanbutClick();
    // Redraws the current picture in the colour, and saves colour and index.
    void SetBackgroundColour(quint32 colour);

    // A monitor was added or removed, or changed its size, place or primary: once the
    // screens have been quiet for kScreensSettleMs, RelayOutForScreens runs. Each call
    // restarts the wait.
    void ScreensChanged();
    // The pictures shown are laid out again for the screens as they are now: no step in
    // the list, no balloon, Lastname and the index as they were, nothing saved. With a
    // picture for each monitor, a monitor that was there keeps its picture and a new one
    // gets the next new picture; when none of the monitors was there, the primary shows
    // the last picture. Nothing happens before the run's first change.
    void RelayOutForScreens();
    // The program ends: a running scan is cut short and no further one starts.
    void StopScanning();
    bool Scanning() const;

    void SaveAllSettings();
    // Every step is tried; the texts of those that failed.
    QStringList SaveEverythingPossible();

    // "Zeit seit letztem Wechsel: ..., letzte Datei: ..." at the services' Now: the time
    // since the last change as a duration; empty before the first change of the run.
    QString ElapsedText() const;

    // The options as last read, set or pulled.
    const CarouselOptions& Options() const { return options_; }
    // Asks the options source, when there is one, for the options shown now.
    const CarouselOptions& PullOptions();
    void SetOptions(const CarouselOptions& options);
    void SetOptionsSource(std::function<CarouselOptions()> source);

    const StringList& Dateiliste() const { return Dateiliste_; }
    int Num() const { return Num_; }
    const QString& Lastname() const { return Lastname_; }
    std::optional<QDateTime> lastchanged() const { return lastchanged_; }
    LongTimer& Timer() { return *Timer_; }

  signals:
    // The run-mode-2 timer ran out: the program is to end the ordinary way.
    void endRequested();
    // The core changed an option itself (the minutes fell back to 10).
    void optionsChanged(const CarouselOptions& options);
    // A scan starts or ends; the window shows the wait cursor meanwhile, the tray says so.
    void busyChanged(bool busy);
    void tickFailed(const QString& text);
    void pausedChanged(bool paused);

  private:
    enum class TimerTask { ChangeWallpaper, EndProgram };

    void LoadSettings();
    void ObtainImageList();
    void DispatchRunMode();
    bool Searchfiles(const QString& Suchverzeichnis);
    void SetTimerTask(TimerTask task);
    void OnTimerTick();
    void ApplyMinutesInterval();
    // The pictures of the next change, left to right, and which one the primary monitor
    // shows; empty when none is acceptable.
    std::vector<int> PickImages(const MonitorOrder& monitors);
    MonitorOrder MonitorsOfChange() const;
    void ShowPictures();
    // The pictures for the monitors after a change of screens, left to right.
    QStringList PicturesForScreens(const MonitorOrder& monitors) const;
    // Shows the pictures of a change this run showed before; false when there are none.
    bool ShowFromHistory(const std::optional<ShownPictures>& shown);
    void AnnounceChange();
    void HoldTimerWhilePaused();
    void DropFromList(const QString& name);
    bool NoImageLeft() const;
    void ReportNoPictures();
    void ReportUnreadableMinutes(const QString& file, const QString& minutes) const;
    void Balloon(const QString& text) const;
    // Both leave the settings file as it is unless the start read it (settingsRead_).
    void SaveColorAndIndex();
    void SaveSettingsFile();
    // The list file, unless the list was never obtained (listObtained_).
    void SaveObtainedList();
    // The steps of SaveAllSettings, in their order.
    std::vector<std::function<void()>> SaveSteps();

    CarouselServices services_;
    CarouselOptions options_;
    std::function<CarouselOptions()> optionsSource_;
    LongTimer* Timer_;
    BackgroundScan* scans_;
    StringList Dateiliste_;
    // False from a start until the list has been read or scanned: a start cut short by an
    // unreadable settings or list file, or by the end of the program, leaves the list file
    // as it was.
    bool listObtained_ = true;
    // False from a start until the settings file has been read: the options of a start
    // that could not read it (and said so) are the defaults, and saving them would replace
    // the user's settings once the file can be read again. Like the list file's, these
    // saves are left out without a word, so that the program can still be ended.
    bool settingsRead_ = true;
    // The scans asked for, and the one whose list is Dateiliste_: waits nest, and a scan
    // that ends inside an older one's wait must not be undone by it.
    quint64 scansAsked_ = 0;
    quint64 listFromScan_ = 0;
    TextEncoding listEncoding_ = TextEncoding::Utf8;
    int Num_ = 0;
    QString Lastname_;  // the primary monitor's picture
    // The pictures of the last change, left to right; one unless each monitor has its own.
    QStringList shownNames_;
    // The monitors they were laid out for, by name; empty unless each monitor has its own.
    QStringList shownMonitors_;
    QTimer* screensSettled_;
    std::optional<QDateTime> lastchanged_;
    PictureHistory history_;
    bool paused_ = false;
    TimerTask timerTask_ = TimerTask::ChangeWallpaper;
    // Said once until a change succeeds again, not at every tick.
    bool noPicturesReported_ = false;
};
