// SPDX-License-Identifier: GPL-3.0-or-later
#include "carousel/Carousel.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>
#include <utility>

#include "carousel/BackgroundScan.h"
#include "carousel/ChangeCycle.h"
#include "carousel/CompleteWith.h"
#include "carousel/Failure.h"
#include "scan/FileAccess.h"
#include "scan/FileName.h"
#include "scan/ImageList.h"
#include "settings/AppPaths.h"
#include "settings/IniDocument.h"
#include "settings/ListFile.h"
#include "settings/SettingsBackup.h"
#include "timetext/TimeText.h"
#include "wallpaper/ApplyWallpaper.h"

// Diagnostics of the timed change, off unless QT_LOGGING_RULES switches them on
// ("motivkarussell.change.debug=true"): bench/soak.sh times a tick against the root window.
Q_LOGGING_CATEGORY(lcChange, "motivkarussell.change", QtWarningMsg)

namespace {

std::optional<qint64> MinutesToMilliseconds(double minutes) {
    const double ms = std::trunc(minutes * 60 * 1000);
    // Beyond this a qint64 cannot hold the value; such an interval counts as uncomputable.
    constexpr double kLimit = 9.0e18;
    if (!std::isfinite(ms) || std::fabs(ms) > kLimit) return std::nullopt;
    return static_cast<qint64>(ms);
}

}  // namespace

CarouselServices DefaultCarouselServices() {
    CarouselServices services;
    services.Now = [] { return QDateTime::currentDateTime(); };
    // Seeded from the clock once per run.
    static QRandomGenerator generator(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch() ^
                                                           QCoreApplication::applicationPid()));
    services.RandomBelow = [](int n) { return static_cast<int>(generator.bounded(n)); };
    services.ApplyWallpaper = [](const QString& file, quint32 colour, int alignment, int stretch) {
        ApplyWallpaper(file, colour, alignment, stretch);
    };
    services.MonitorsForChange = [] { return WallpaperMonitorOrder(); };
    services.ApplyMonitorWallpapers = [](const QStringList& files, quint32 colour, int alignment,
                                         int stretch) {
        ApplyMonitorWallpapers(files, colour, alignment, stretch);
    };
    services.ScanImageList = [](const QString& folder, const QString& filter, StringList& list,
                                const std::atomic<bool>* stop) {
        ScanImageList(folder, filter, list, stop);
    };
    services.LoadListFile = [](const QString& filePath, StringList& list, TextEncoding& encoding) {
        LoadListFile(filePath, list, encoding);
    };
    return services;
}

Carousel::Carousel(CarouselServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    const CarouselServices defaults = DefaultCarouselServices();
    CompleteWith(services_.Now, defaults.Now);
    CompleteWith(services_.RandomBelow, defaults.RandomBelow);
    CompleteWith(services_.ApplyWallpaper, defaults.ApplyWallpaper);
    CompleteWith(services_.MonitorsForChange, defaults.MonitorsForChange);
    CompleteWith(services_.ApplyMonitorWallpapers, defaults.ApplyMonitorWallpapers);
    CompleteWith(services_.ScanImageList, defaults.ScanImageList);
    CompleteWith(services_.LoadListFile, defaults.LoadListFile);
    if (services_.EndAfterMs <= 0) services_.EndAfterMs = kEndAfterMs;

    scans_ = new BackgroundScan(services_.ScanImageList, this);
    connect(scans_, &BackgroundScan::busyChanged, this, &Carousel::busyChanged);
    Timer_ = new LongTimer(this, services_.MonotonicMs);
    Timer_->setObjectName(QStringLiteral("Timer"));
    Timer_->SetInterval(1000);
    connect(Timer_, &LongTimer::timeout, this, [this] {
        if (const std::optional<QString> failure = FailureOf([this] { OnTimerTick(); }))
            emit tickFailed(*failure);
    });

    screensSettled_ = new QTimer(this);
    screensSettled_->setObjectName(QStringLiteral("ScreensSettled"));
    screensSettled_->setSingleShot(true);
    // A coarse timer may fire 5% early, before the screens are quiet for the whole wait.
    screensSettled_->setTimerType(Qt::PreciseTimer);
    screensSettled_->setInterval(kScreensSettleMs);
    // Nobody asked for this change: a failure is told without a box.
    connect(screensSettled_, &QTimer::timeout, this, [this] {
        const std::optional<QString> failure = FailureOf([this] { RelayOutForScreens(); });
        if (failure && services_.ReportProblem) services_.ReportProblem(*failure);
    });
}

// ---- options --------------------------------------------------------------------------

void Carousel::SetOptions(const CarouselOptions& options) {
    options_ = options;
}

void Carousel::SetOptionsSource(std::function<CarouselOptions()> source) {
    optionsSource_ = std::move(source);
}

const CarouselOptions& Carousel::PullOptions() {
    if (optionsSource_) options_ = optionsSource_();
    return options_;
}

// ---- start-up -------------------------------------------------------------------------

void Carousel::Start() {
    Num_ = 0;
    Dateiliste_.Clear();
    listObtained_ = false;
    settingsRead_ = false;
    Dateiliste_.SetSorted(false);
    LoadSettings();
    Optionenclick();
    Dateiliste_.SetSorted(options_.sorted);
    if (options_.folder.isEmpty() || !FolderExists(options_.folder))
        options_.folder = AppPaths().picturesFolder;
    ObtainImageList();
    DispatchRunMode();
}

void Carousel::LoadSettings() {
    const QString& file = AppPaths().settingsFile;
    // Saves that a kill cut short leave their new files behind.
    RemoveStaleSaveFiles(AppPaths().settingsFolder);
    GuardSettingsFile(file);
    const IniDocument document(file);
    options_ = ReadOptions(document);
    Num_ = ReadNum(document);
    settingsRead_ = true;
    if (const std::optional<QString> minutes = UnreadableMinutes(document))
        ReportUnreadableMinutes(file, *minutes);
}

void Carousel::ReportUnreadableMinutes(const QString& file, const QString& minutes) const {
    if (!services_.ReportProblem) return;
    services_.ReportProblem(
        tr("Der Wert \"%1\" für die Minuten in %2 ist keine Zahl. Der Wechsel alle xx Minuten "
           "bleibt aus, bis im Fenster eine Zahl eingetragen ist.")
            .arg(minutes, QDir::toNativeSeparators(file)));
}

void Carousel::ObtainImageList() {
    if (StartReadsListFile(options_) && PathExists(ListFilePath())) {
        services_.LoadListFile(ListFilePath(), Dateiliste_, listEncoding_);
    } else {
        SucheBilder();
    }
    listObtained_ = true;
}

void Carousel::DispatchRunMode() {
    switch (options_.runMode) {
        case kRunModeManual:
            Timer_->SetEnabled(false);
            break;
        case kRunModeAtStart:
            Test_Changewallpaper();
            break;
        case kRunModeAtStartThenEnd:
            Test_Changewallpaper();
            SetTimerTask(TimerTask::EndProgram);
            Timer_->SetInterval(services_.EndAfterMs);
            Timer_->SetEnabled(true);
            break;
        case kRunModeEveryMinutes:
            Minutenexit();
            break;
        default:
            break;
    }
}

// ---- the change cycle and the timer ---------------------------------------------------

void Carousel::Test_Changewallpaper() {
    PullOptions();
    if (ShowFromHistory(history_.Forward(ImageFileExists))) return;
    bool scanned = false;
    if (Dateiliste_.IsEmpty()) {
        SucheBilder();
        scanned = true;
    }
    const MonitorOrder monitors = MonitorsOfChange();
    std::vector<int> picked = PickImages(monitors);
    // A list whose pictures are all gone (a renamed folder, an unplugged disk) is scanned
    // anew, as an empty one is.
    if (picked.empty() && !scanned && NoImageLeft()) {
        SucheBilder();
        picked = PickImages(monitors);
    }
    if (picked.empty()) {
        // Else the one picture left is the current one: nothing to change, nothing to say.
        if (NoImageLeft()) ReportNoPictures();
        return;
    }
    noPicturesReported_ = false;
    shownNames_.clear();
    for (const int index : picked) shownNames_ << Dateiliste_.At(index);
    shownMonitors_ = monitors.names;
    Lastname_ = shownNames_[monitors.primary];
    lastchanged_ = services_.Now();
    history_.Record({shownNames_, monitors.primary});
    ShowPictures();
    AnnounceChange();
}

void Carousel::AnnounceChange() {
    if (options_.quietMode) return;
    Balloon(tr("Neues Wallpaper...") + FileNamePart(Lastname_));
}

void Carousel::NextWallpaper() {
    Test_Changewallpaper();
    if (timerTask_ == TimerTask::ChangeWallpaper) Timer_->Restart();
}

MonitorOrder Carousel::MonitorsOfChange() const {
    // With the option off the desktop is not even asked: nothing changes for anyone else.
    if (!options_.PictureForEachMonitor()) return {};
    const MonitorOrder monitors = services_.MonitorsForChange();
    if (monitors.count < 1 || monitors.primary < 0 || monitors.primary >= monitors.count) return {};
    return monitors;
}

std::vector<int> Carousel::PickImages(const MonitorOrder& monitors) {
    PickRules rules;
    rules.sequential = options_.sequential;
    rules.lastname = Lastname_;
    rules.RandomBelow = services_.RandomBelow;
    if (monitors.count > 1) rules.alsoAvoided = shownNames_;
    return PickImagesForMonitors(Dateiliste_, Num_, rules, monitors.count);
}

void Carousel::ShowPictures() {
    const bool eachOwn = options_.PictureForEachMonitor();
    if (shownNames_.size() > 1 && eachOwn) {
        services_.ApplyMonitorWallpapers(shownNames_, options_.backgroundColour, options_.alignment,
                                         options_.stretch);
        return;
    }
    // The one monitor left of several keeps its own picture, which need not be the last.
    const QString& shown = eachOwn && shownNames_.size() == 1 ? shownNames_.front() : Lastname_;
    services_.ApplyWallpaper(shown, options_.backgroundColour, options_.alignment,
                             options_.stretch);
}

void Carousel::ScreensChanged() {
    screensSettled_->start();
}

void Carousel::RelayOutForScreens() {
    PullOptions();
    if (shownNames_.isEmpty()) return;
    if (options_.PictureForEachMonitor()) {
        const MonitorOrder monitors = MonitorsOfChange();
        shownNames_ = PicturesForScreens(monitors);
        shownMonitors_ = monitors.names;
    } else {
        shownNames_ = {Lastname_};
        shownMonitors_.clear();
    }
    ShowPictures();
}

QStringList Carousel::PicturesForScreens(const MonitorOrder& monitors) const {
    QStringList pictures;
    std::vector<int> newMonitors;
    for (int i = 0; i < monitors.count; ++i) {
        const QString name = monitors.names.value(i);
        const qsizetype before = name.isEmpty() ? -1 : shownMonitors_.indexOf(name);
        pictures << shownNames_.value(before);
        if (before < 0) newMonitors.push_back(i);
    }
    // A laptop's lid closed at a new monitor, or the option switched on since the change:
    // the picture on the screen stays there.
    if (newMonitors.size() == size_t(monitors.count)) {
        pictures[monitors.primary] = Lastname_;
        std::erase(newMonitors, monitors.primary);
    }
    if (newMonitors.empty()) return pictures;
    PickRules rules;
    rules.sequential = options_.sequential;
    rules.lastname = Lastname_;
    rules.RandomBelow = services_.RandomBelow;
    rules.alsoAvoided = shownNames_ + pictures;
    rules.alsoAvoided.removeAll(QString());
    int num = Num_;  // no step in the list
    const std::vector<int> picked =
        PickImagesForMonitors(Dateiliste_, num, rules, int(newMonitors.size()));
    for (size_t i = 0; i < newMonitors.size(); ++i) {
        // Without a picture left the new monitor shows the last one.
        pictures[newMonitors[i]] = picked.empty() ? Lastname_ : Dateiliste_.At(picked[i]);
    }
    return pictures;
}

bool Carousel::NoImageLeft() const {
    for (int i = 0; i < Dateiliste_.Count(); ++i) {
        if (ImageFileExists(Dateiliste_.At(i))) return false;
    }
    return true;
}

void Carousel::ReportNoPictures() {
    if (options_.quietMode || std::exchange(noPicturesReported_, true)) return;
    Balloon(tr("Keine Bilder gefunden in ") + options_.folder);
}

void Carousel::Balloon(const QString& text) const {
    if (services_.ShowBalloon) services_.ShowBalloon(text);
}

void Carousel::Optionenclick() {
    PullOptions();
    const bool everyMinutes = options_.runMode == kRunModeEveryMinutes;
    Timer_->SetEnabled(options_.minutes > 0 && everyMinutes);
    // A click on "every N minutes" gives the timer its interval and its task at once,
    // instead of running on with whatever it had before.
    if (everyMinutes && Timer_->Enabled()) {
        SetTimerTask(TimerTask::ChangeWallpaper);
        ApplyMinutesInterval();
    }
}

void Carousel::Minutenexit() {
    PullOptions();
    Timer_->SetEnabled(options_.minutes > 0);
    SetTimerTask(TimerTask::ChangeWallpaper);
    if (Timer_->Enabled()) ApplyMinutesInterval();
    Test_Changewallpaper();
}

void Carousel::ApplyMinutesInterval() {
    std::optional<qint64> ms = MinutesToMilliseconds(options_.minutes);
    if (!ms) {
        options_.minutes = 10;
        emit optionsChanged(options_);
        ms = MinutesToMilliseconds(options_.minutes);
    }
    Timer_->SetInterval(*ms);
}

void Carousel::SetTimerTask(TimerTask task) {
    timerTask_ = task;
    HoldTimerWhilePaused();
    Timer_->Restart();
}

void Carousel::OnTimerTick() {
    qCDebug(lcChange, "tick %lld", QDateTime::currentMSecsSinceEpoch());
    if (timerTask_ == TimerTask::EndProgram)
        emit endRequested();
    else
        Test_Changewallpaper();
}

QString Carousel::ElapsedText() const {
    // Before the first change of a run the line stays empty: there is nothing to tell.
    if (!lastchanged_) return {};
    // A day and more show as their rest: 25 hours as one.
    constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
    qint64 milliseconds = lastchanged_->msecsTo(services_.Now()) % kDayMs;
    if (milliseconds < 0) milliseconds += kDayMs;
    return tr("Zeit seit letztem Wechsel: %1, letzte Datei: %2")
        .arg(DurationText(milliseconds), QDir::toNativeSeparators(Lastname_));
}

// ---- the image list -------------------------------------------------------------------

bool Carousel::SucheBilder() {
    return Searchfiles(PullOptions().folder);
}

bool Carousel::Searchfiles(const QString& Suchverzeichnis) {
    // An empty text is no folder, not the root of the file system.
    if (Suchverzeichnis.isEmpty()) return false;
    QString folder = Suchverzeichnis;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (!FolderExists(folder)) return false;
    // Until the scan is done the old list serves the changes.
    const quint64 asked = ++scansAsked_;
    std::optional<StringList> found = scans_->Run(folder, options_.filter, Dateiliste_.IsSorted());
    if (!found) throw CutShortByTheEnd();
    // A scan asked for later, while this one was waited for, has given the list already.
    if (asked < listFromScan_) return true;
    listFromScan_ = asked;
    Dateiliste_ = std::move(*found);
    listObtained_ = true;
    SaveListFile(ListFilePath(), Dateiliste_, listEncoding_);
    return true;
}

void Carousel::StopScanning() {
    scans_->Stop();
}

bool Carousel::Scanning() const {
    return scans_->Busy();
}

void Carousel::RescanbutClick() {
    if (!SucheBilder()) SaveObtainedList();
}

void Carousel::SaveObtainedList() {
    if (listObtained_) SaveListFile(ListFilePath(), Dateiliste_, listEncoding_);
}

void Carousel::SetBackgroundColour(quint32 colour) {
    PullOptions();
    options_.backgroundColour = colour;
    emit optionsChanged(options_);
    ShowPictures();
    SaveColorAndIndex();
}

// ---- saving ---------------------------------------------------------------------------

void Carousel::SaveColorAndIndex() {
    if (!settingsRead_) return;
    IniDocument document(AppPaths().settingsFile);
    try {
        WriteColourAndNum(document, options_.backgroundColour, Num_);
    } catch (...) {
        document.UpdateFile();
        throw;
    }
    document.UpdateFile();
}

void Carousel::SaveSettingsFile() {
    if (!settingsRead_) return;
    IniDocument document(AppPaths().settingsFile);
    WriteOptions(document, options_, Num_);
    document.UpdateFile();
}

// The list file first, then the settings file in one write: a crash or a full disk
// leaves the settings all old or all new, and an OK that fails changes none of them.
std::vector<std::function<void()>> Carousel::SaveSteps() {
    PullOptions();
    return {[this] { SaveObtainedList(); }, [this] { SaveSettingsFile(); }};
}

void Carousel::SaveAllSettings() {
    for (const auto& step : SaveSteps()) step();
}

QStringList Carousel::SaveEverythingPossible() {
    QStringList failures;
    for (const auto& step : SaveSteps()) {
        if (const std::optional<QString> failure = FailureOf(step)) failures << *failure;
    }
    return failures;
}
