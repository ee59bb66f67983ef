// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TrayProgram.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

#include "about/Info.h"
#include "app/AppIcons.h"
#include "app/DesktopNotification.h"
#include "app/Guard.h"
#include "app/Hintergrundbildeinstellungsform.h"
#include "app/ScreenWatch.h"
#include "carousel/ChangeCycle.h"
#include "carousel/CompleteWith.h"
#include "instance/InstanceCheck.h"
#include "platform/FileManager.h"
#include "platform/TrayHost.h"
#include "scan/FileAccess.h"
#include "scan/FileName.h"
#include "settings/AppPaths.h"
#include "settings/SettingsBackup.h"
#include "shortcut/Installer.h"
#include "wallpaper/Colour.h"

namespace {

const QString kTitle = QStringLiteral("Motivkarussell");
const QString kHelpPage = QStringLiteral("https://www.qx-werk.de/motivkarussell-help.shtml");
// What the autostart entry passes.
const QString kAutostartArgument = QStringLiteral("-auto");
constexpr int kBalloonTimeoutMs = 10000;

void ShowTrayOrDesktopBalloon(QSystemTrayIcon* tray, const QString& title, const QString& text) {
    if (tray && tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable() &&
        QSystemTrayIcon::supportsMessages()) {
        tray->showMessage(title, text, QSystemTrayIcon::Information, kBalloonTimeoutMs);
    } else {
        ShowDesktopNotification(title, text, kBalloonTimeoutMs);
    }
}

bool StartedByAutostart(const QStringList& arguments) {
    return arguments.contains(kAutostartArgument, Qt::CaseInsensitive);
}

// No settings file yet, nor a backup that would take its place.
bool NoSettingsYet() {
    const QString& file = AppPaths().settingsFile;
    return !PathExists(file) && !PathExists(BackupFilePath(file));
}

}  // namespace

ProgramServices DefaultProgramServices() {
    ProgramServices services;
    services.Core = DefaultCarouselServices();
    services.TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    services.WatchForTrayHosts = platform::WatchForTrayHosts;
    services.ShowAboutDialog = [](QWidget* owner) { Tinfodialog::Execute(owner); };
    services.CreateAutostartShortcut = CreateAutostartShortcut;
    services.Arguments = GivenArguments();
    services.ProgramPath = QCoreApplication::applicationFilePath();
    return services;
}

TrayProgram::TrayProgram(ProgramServices services)
    : services_(std::move(services)), core_(CoreServices()) {
    // First of all, so that no hand-over finds the program without it.
    InstanceCheck1 = new TInstanceCheck(this);
    InstanceCheck1->setObjectName(QStringLiteral("InstanceCheck1"));
    // A second start shows the window itself (InstanceCheck1NewInstance).
    InstanceCheck1->BringToFrontWhenRefused = false;
    InstanceCheck1->OnNewInstance = [this](TInstanceCheck* Sender, std::uint32_t ProcessId,
                                           StringList& Params, bool& Allow, OutcomeReply& Outcome) {
        InstanceCheck1NewInstance(Sender, ProcessId, Params, Allow, Outcome);
    };
    const ProgramServices defaults = DefaultProgramServices();
    CompleteWith(services_.TrayAvailable, defaults.TrayAvailable);
    CompleteWith(services_.WatchForTrayHosts, defaults.WatchForTrayHosts);
    CompleteWith(services_.ShowAboutDialog, defaults.ShowAboutDialog);
    CompleteWith(services_.CreateAutostartShortcut, defaults.CreateAutostartShortcut);
    if (services_.ProgramPath.isEmpty()) services_.ProgramPath = defaults.ProgramPath;

    trayWait_.setObjectName(QStringLiteral("TrayWait"));
    trayWait_.setSingleShot(true);
    connect(&core_, &Carousel::endRequested, this,
            [this] { Guarded([this] { Beenden2Click(); }); });
    connect(&core_, &Carousel::tickFailed, this,
            [this](const QString& text) { ShowMessageBox(BoxParent(), MessageKind::Error, text); });
    connect(&core_, &Carousel::pausedChanged, this, &TrayProgram::ShowPaused);
    QCoreApplication::instance()->installEventFilter(this);
    WatchScreens(this, [this] {
        if (!ended_) core_.ScreensChanged();
    });
    CreateMenu();
    AddPictureItems();
    CreateTray();
}

TrayProgram::~TrayProgram() {
    // The event loop has ended: a box would hold up the end, above all after a signal.
    SaveOnTheWayOut();
    window_.reset();
}

void TrayProgram::CreateMenu() {
    PopupMenu2 = std::make_unique<QMenu>();
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    const struct {
        const char* name;
        const char* caption;
        int image;
        void (TrayProgram::*handler)();
    } items[] = {
        {"Menzeigen2", QT_TR_NOOP("&Menü zeigen"), 3, &TrayProgram::Zeigen1Click},
        {"letztesbild1", QT_TR_NOOP("&Info über das letzte Bild"), 10,
         &TrayProgram::letztesbild1Click},
        {"DateinamedesletztenBildesindieZwischenablage1",
         QT_TR_NOOP("&Dateiname des letzten Bildes in die Zwischenablage"), 8,
         &TrayProgram::DateinamedesletztenBildesindieZwischenablage1Click},
        {"Menzeigen1", QT_TR_NOOP("&Test / Bild wechseln"), 1, &TrayProgram::Test_Changewallpaper},
        {"RscanBildervzeichnis1", QT_TR_NOOP("&Rscan Bildervzeichnis"), 2,
         &TrayProgram::RescanbutClick},
        {"Hintergrundfarbesetzen1", QT_TR_NOOP("&Hintergrundfarbe setzen"), 9,
         &TrayProgram::Hintergrundbutclick},
        {"VerknpfungInsAutostartmen1", QT_TR_NOOP("&Verknüpfung Ins Autostartmenü "), 4,
         &TrayProgram::Autostartclick},
        {"Hilfe1", QT_TR_NOOP("&Hilfe"), 5, &TrayProgram::HilfeClick},
        {"Info2", QT_TR_NOOP("&Info"), 6, &TrayProgram::Info1Click},
        {"Beenden2", QT_TR_NOOP("&Beenden"), 7, &TrayProgram::Beenden2Click},
    };
    for (const auto& item : items) {
        QAction* action =
            new QAction(ImageListIcon(item.image), tr(item.caption), PopupMenu2.get());
        action->setObjectName(QLatin1String(item.name));
        PopupMenu2->addAction(action);
        connect(action, &QAction::triggered, this, [this, handler = item.handler] {
            Guarded([this, handler] { (this->*handler)(); });
        });
    }
}

void TrayProgram::AddPictureItems() {
    const QList<QAction*> existing = PopupMenu2->actions();
    QAction* before = existing.value(
        existing.indexOf(PopupMenu2->findChild<QAction*>(QStringLiteral("Menzeigen1"))) + 1);
    const struct {
        const char* name;
        const char* caption;
        void (TrayProgram::*handler)();
    } items[] = {
        {"VorigesBild1", QT_TR_NOOP("&Zurück zum vorigen Bild"), &TrayProgram::VorigesBild1Click},
        {"WechselAnhalten1", QT_TR_NOOP("&Wechsel anhalten"), &TrayProgram::WechselAnhalten1Click},
        {"BildImOrdnerZeigen1", QT_TR_NOOP("Bild im &Ordner zeigen"),
         &TrayProgram::BildImOrdnerZeigen1Click},
        {"BildInDenPapierkorb1", QT_TR_NOOP("Bild in den &Papierkorb"),
         &TrayProgram::BildInDenPapierkorb1Click},
    };
    PopupMenu2->insertSeparator(before);
    for (const auto& item : items) {
        QAction* action = new QAction(tr(item.caption), PopupMenu2.get());
        action->setObjectName(QLatin1String(item.name));
        PopupMenu2->insertAction(before, action);
        connect(action, &QAction::triggered, this, [this, handler = item.handler] {
            Guarded([this, handler] { (this->*handler)(); });
        });
    }
    PopupMenu2->insertSeparator(before);
    PopupMenu2->findChild<QAction*>(QStringLiteral("WechselAnhalten1"))->setCheckable(true);
    connect(PopupMenu2.get(), &QMenu::aboutToShow, this, &TrayProgram::EnablePictureItems);
}

void TrayProgram::EnablePictureItems() {
    const bool shown = !core_.Lastname().isEmpty() && ImageFileExists(core_.Lastname());
    const auto enable = [this](const char* name, bool enabled) {
        PopupMenu2->findChild<QAction*>(QLatin1String(name))->setEnabled(enabled);
    };
    enable("VorigesBild1", core_.CanGoBack());
    enable("BildImOrdnerZeigen1", shown);
    enable("BildInDenPapierkorb1", shown);
}

void TrayProgram::ShowPaused(bool paused) {
    PopupMenu2->findChild<QAction*>(QStringLiteral("WechselAnhalten1"))->setChecked(paused);
    TrayIcon->setToolTip(paused ? tr("%1 – Wechsel angehalten").arg(kTitle) : kTitle);
}

void TrayProgram::CreateTray() {
    TrayIcon = std::make_unique<QSystemTrayIcon>(ApplicationIcon());
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(kTitle);
    TrayIcon->setContextMenu(PopupMenu2.get());
    connect(TrayIcon.get(), &QSystemTrayIcon::activated, this, &TrayProgram::OnTrayActivated);
    connect(&core_, &Carousel::busyChanged, TrayIcon.get(), [tray = TrayIcon.get()](bool busy) {
        tray->setToolTip(busy ? tr("%1 sucht Bilder …").arg(kTitle) : kTitle);
    });
    // Shown also while no notification area exists: it appears when a panel starts later.
    TrayIcon->show();
}

void TrayProgram::OnTrayActivated(int reason) {
    // StatusNotifierItem hosts report a click only as a single activation; on XEmbed trays
    // a single click comes before every double-click and opens nothing.
    const bool open =
        reason == QSystemTrayIcon::DoubleClick ||
        (reason == QSystemTrayIcon::Trigger && platform::TrayReportsOnlySingleClicks());
    if (open) Guarded([this] { Zeigen1Click(); });
}

CarouselServices TrayProgram::CoreServices() {
    CarouselServices core = services_.Core;
    if (!core.ShowBalloon) core.ShowBalloon = [this](const QString& text) { ShowBalloon(text); };
    if (!core.ReportProblem) core.ReportProblem = ReportWithoutBox;
    return core;
}

QWidget* TrayProgram::BoxParent() const {
    return window_.get();
}

bool TrayProgram::Guarded(const std::function<void()>& command,
                          const std::function<void()>& beforeBox) {
    return RunGuarded(BoxParent(), command, beforeBox);
}

// ---- start-up and commands ------------------------------------------------------------

void TrayProgram::Start() {
    // Asked before the core's start, which may write the settings.
    const bool firstStart = NoSettingsYet();
    if (IsRegSwitch(services_.Arguments)) CreateAutostartEntry();
    Guarded([this] { core_.Start(); });
    DecideOnWindow(firstStart);
}

void TrayProgram::DecideOnWindow(bool firstStart) {
    // Until a run mode is chosen the program changes nothing; a tray icon alone, often
    // hidden in the overflow, would not tell the new user so.
    if (firstStart) return ShowForFirstStart();
    if (services_.TrayAvailable()) return;
    // At a login the panel often starts after the autostart entries: a tray that comes
    // within the wait keeps the window hidden. Without one, a hidden window could only be
    // reached by another start.
    trayWatch_ = services_.WatchForTrayHosts([this] {
        if (services_.TrayAvailable()) StopWaitingForTray();
    });
    connect(
        &trayWait_, &QTimer::timeout, this,
        [this] {
            StopWaitingForTray();
            // At login the user asked for no window; a start from the menu reaches it.
            if (!StartedByAutostart(services_.Arguments)) EnsureWindow().show();
        },
        Qt::SingleShotConnection);
    trayWait_.start(services_.TrayWait);
}

void TrayProgram::StopWaitingForTray() {
    trayWait_.stop();
    trayWatch_.reset();
}

void TrayProgram::ShowForFirstStart() {
    EnsureWindow().FocusRunModes();
    Zeigen1Click();
}

Thintergrundbildeinstellungen& TrayProgram::EnsureWindow() {
    if (!window_) window_ = std::make_unique<Thintergrundbildeinstellungen>(*this);
    return *window_;
}

void TrayProgram::InstanceCheck1NewInstance(TInstanceCheck*, std::uint32_t, StringList& Params,
                                            bool& Allow, OutcomeReply& Outcome) {
    Allow = false;
    const QStringList arguments = Params.Items().mid(1);
    QList<ProgramCommand> commands = ProgramCommands(arguments);
    const bool bare = commands.isEmpty() && !StartedByAutostart(arguments);
    commands.removeIf([](ProgramCommand command) {
        return command == ProgramCommand::Help || command == ProgramCommand::Version;
    });
    if (!commands.isEmpty()) {
        RunCommands(commands, Outcome.Take());
    } else if (bare) {
        // Started again from the menu: the user looks for the program, whose tray icon may
        // sit hidden in an overflow or be missing altogether.
        RunCommands({ProgramCommand::Show});
    }
}

void TrayProgram::RunCommands(const QList<ProgramCommand>& commands, OutcomeReply::Send report) {
    ::RunCommands(this, commands, ActionsForCommands(), std::move(report));
}

CommandActions TrayProgram::ActionsForCommands() {
    return {
        .Ending = [this] { return ending_ || ended_; },
        .Guarded =
            [this](const std::function<void()>& action, const std::function<void()>& beforeBox) {
                return Guarded(action, beforeBox);
            },
        .Next = [this] { core_.NextWallpaper(); },
        .Previous = [this] { return core_.PreviousWallpaper(); },
        .SetPaused = [this](bool paused) { core_.SetPaused(paused); },
        .Show = [this] { ShowInFront(); },
        .Quit = [this](OutcomeReply::Send report) { QuitForSecondStart(std::move(report)); },
    };
}

void TrayProgram::QuitForSecondStart(OutcomeReply::Send report) {
    quitReport_ = std::move(report);
    Guarded([this] { Beenden2Click(); });
    // Formclose never ran: the window is in its close already, its box open.
    TellOutcome(quitReport_, OutcomeRefused);
}

void TrayProgram::ShowInFront() {
    Zeigen1Click();
    ForceForegroundWindow(window_->windowHandle());
}

// ---- the tray menu's commands ---------------------------------------------------------

void TrayProgram::Zeigen1Click() {
    StopWaitingForTray();
    EnsureWindow().Zeigen1Click();
}

void TrayProgram::letztesbild1Click() {
    ShowBalloon(tr("Letztes Wallpaper: ") + FileNamePart(core_.Lastname()));
}

void TrayProgram::DateinamedesletztenBildesindieZwischenablage1Click() {
    QGuiApplication::clipboard()->setText(QDir::toNativeSeparators(core_.Lastname()));
}

void TrayProgram::Test_Changewallpaper() {
    core_.Test_Changewallpaper();
}

void TrayProgram::VorigesBild1Click() {
    core_.PreviousWallpaper();
}

void TrayProgram::WechselAnhalten1Click() {
    core_.SetPaused(!core_.Paused());
}

void TrayProgram::BildImOrdnerZeigen1Click() {
    const QString file = core_.Lastname();
    if (file.isEmpty()) return;
    platform::ShowFileInFileManager(NativePath(file), [this, file] {
        Guarded([this, &file] {
            const QString folder = FolderPart(file);
            if (!CurrentDialogs().OpenUrl(QUrl::fromLocalFile(folder)))
                throw std::runtime_error(tr("Kein Dateimanager öffnet den Ordner %1.")
                                             .arg(QDir::toNativeSeparators(folder))
                                             .toStdString());
        });
    });
}

void TrayProgram::BildInDenPapierkorb1Click() {
    const QString file = core_.Lastname();
    if (file.isEmpty()) return;
    const QString question =
        tr("Das Bild \"%1\" in den Papierkorb verschieben?").arg(QDir::toNativeSeparators(file));
    if (CurrentDialogs().Message(BoxParent(), MessageKind::Confirmation, question))
        core_.MoveCurrentToTrash();
}

void TrayProgram::RescanbutClick() {
    core_.RescanbutClick();
}

void TrayProgram::Hintergrundbutclick() {
    const QColor current = ColourToQColor(core_.PullOptions().backgroundColour);
    const std::optional<QColor> chosen = CurrentDialogs().ChooseColour(BoxParent(), current);
    // An end requested while the dialog was open has saved for the last time.
    if (ending_ || ended_) return;
    // Re-rendered also after a cancel, as a way to redraw the current picture.
    core_.SetBackgroundColour(QColorToColour(chosen.value_or(current)));
}

void TrayProgram::Autostartclick() {
    if (!CreateAutostartEntry()) throw std::runtime_error(AutostartFailureText().toStdString());
    ShowMessageBox(BoxParent(), MessageKind::Information, AutostartConfirmationText());
}

bool TrayProgram::CreateAutostartEntry() {
    return services_.CreateAutostartShortcut(kTitle, services_.ProgramPath, kAutostartArgument);
}

void TrayProgram::HilfeClick() {
    CurrentDialogs().OpenUrl(QUrl(kHelpPage));
}

void TrayProgram::Info1Click() {
    services_.ShowAboutDialog(BoxParent());
}

void TrayProgram::Beenden2Click() {
    if (window_)
        window_->close();
    else
        Formclose();
}

void TrayProgram::ShowBalloon(const QString& text) {
    if (services_.ShowBalloon)
        services_.ShowBalloon(kTitle, text);
    else
        ShowTrayOrDesktopBalloon(TrayIcon.get(), kTitle, text);
}

// ---- hiding and ending ----------------------------------------------------------------

void TrayProgram::ApplicationEvents1Minimize() {
    if (!window_) return;
    // Without a notification area the window stays minimised in the task bar instead.
    if (!services_.TrayAvailable()) {
        if (window_->isVisible()) window_->showMinimized();
        return;
    }
    window_->hide();
    window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
    TrayIcon->show();
}

bool TrayProgram::Formclose() {
    OutcomeReply::Send report = std::exchange(quitReport_, {});
    // An error while saving keeps the program running, unless it is asked to end from
    // outside.
    if (ending_) {
        TellOutcome(report, SaveOnTheWayOut() ? OutcomeDone : OutcomeSaveFailed);
    } else if (!Guarded([this] { core_.SaveAllSettings(); },
                        [&report] { TellOutcome(report, OutcomeSaveFailed); })) {
        return false;
    }
    TellOutcome(report, OutcomeDone);
    ended_ = true;
    core_.StopScanning();
    emit ProgramEnds();
    return true;
}

void TrayProgram::Terminate() {
    ending_ = true;
    CloseModalWidgets();
    // Not through the window's close(): while a failed save's box is open inside its
    // closeEvent, Qt ignores a second close.
    if (!ended_) Formclose();
}

int TrayProgram::ExitStatus() const {
    return reportedOnTheWayOut_.isEmpty() ? ExitSuccess : ExitFailure;
}

bool TrayProgram::SaveOnTheWayOut() {
    const QStringList failures = core_.SaveEverythingPossible();
    // The second save on the way out says nothing new when the same files failed again.
    if (!failures.isEmpty() && failures != reportedOnTheWayOut_)
        ReportWithoutBox(failures.join(QLatin1Char('\n')));
    reportedOnTheWayOut_ = failures;
    return failures.isEmpty();
}

bool TrayProgram::eventFilter(QObject* watched, QEvent* event) {
    // The end of the session asks the application to quit: the program ends as on a signal,
    // also while a modal box is open.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        Terminate();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
