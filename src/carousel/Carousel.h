// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "carousel/CarouselOptions.h"
#include "carousel/LongTimer.h"
#include "scan/StringList.h"
#include "settings/TextFile.h"
#include "wallpaper/ApplyWallpaper.h"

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

    explicit Carousel(CarouselServices services = DefaultCarouselServices(),
                      QObject* parent = nullptr);

    // Start-up without a window: the settings file is guarded and read once, the folder
    // checked, the list obtained and the run mode carried out.
    void Start();
    void LoadSettings();
    void ObtainImageList();
    void DispatchRunMode();

    // The change cycle: rescans an empty list, picks, applies, tells the tray.
    void Test_Changewallpaper();
    // A change now, and the next timed change one full interval later.
    void NextWallpaper();
    // The run mode or the minutes changed: the timer follows.
    void Optionenclick();
    // Leaving the minutes field: sets the interval and changes at once.
    void Minutenexit();
    // Rebuilds the list from the folder and saves the list file.
    void SucheBilder();
    void RescanbutClick();
    // Redraws the current picture in the colour, and saves colour and index.
    void SetBackgroundColour(quint32 colour);

    void SaveColorAndIndex();
    void SaveAllSettings();
    // Every step is tried; the texts of those that failed.
    QStringList SaveEverythingPossible();

    // "Zeit seit letztem Wechsel: ..., letzte Datei: ..." at the services' Now: the time
    // since the last change as a duration; empty before the first change of the run.
    QString ElapsedText() const;

    const CarouselOptions& Options() const;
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
    // A scan starts or ends; a window shows the wait cursor meanwhile.
    void busyChanged(bool busy);
    void tickFailed(const QString& text);

  private:
    enum class TimerTask { ChangeWallpaper, EndProgram };

    void PullOptions() const;
    void Searchfiles(const QString& Suchverzeichnis);
    void SetTimerTask(TimerTask task);
    void OnTimerTick();
    void ApplyMinutesInterval();
    // The pictures of the next change, left to right, and which one the primary monitor
    // shows; empty when none is acceptable.
    std::vector<int> PickImages(const MonitorOrder& monitors);
    MonitorOrder MonitorsOfChange() const;
    void ShowPictures();
    bool NoImageLeft() const;
    void ReportNoPictures();
    void ReportUnreadableMinutes(const QString& file, const QString& minutes) const;
    void Balloon(const QString& text) const;
    void SaveSettingsFile();
    // The steps of SaveAllSettings, in their order.
    std::vector<std::function<void()>> SaveSteps();

    CarouselServices services_;
    mutable CarouselOptions options_;
    std::function<CarouselOptions()> optionsSource_;
    LongTimer* Timer_;
    StringList Dateiliste_;
    TextEncoding listEncoding_ = TextEncoding::Utf8;
    int Num_ = 0;
    QString Lastname_;  // the primary monitor's picture
    // The pictures of the last change, left to right; one unless each monitor has its own.
    QStringList shownNames_;
    std::optional<QDateTime> lastchanged_;
    TimerTask timerTask_ = TimerTask::ChangeWallpaper;
    // Said once until a change succeeds again, not at every tick.
    bool noPicturesReported_ = false;
};
