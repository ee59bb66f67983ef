#include "app/Hintergrundbildeinstellungsform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "about/Info.h"
#include "app/AppIcons.h"
#include "app/ChangeCycle.h"
#include "app/DesktopNotification.h"
#include "app/Guard.h"
#include "app/ImageButton.h"
#include "instance/InstanceCheck.h"
#include "platform/TrayHost.h"
#include "scan/FileAccess.h"
#include "scan/ImageList.h"
#include "scan/ScanFolder.h"
#include "settings/AppPaths.h"
#include "settings/IniDocument.h"
#include "settings/ListFile.h"
#include "shortcut/Installer.h"
#include "wallpaper/ApplyWallpaper.h"
#include "wallpaper/Colour.h"
#include "widgets/ColourButton.h"
#include "widgets/FolderPathEdit.h"
#include "widgets/FormGeometry.h"
#include "widgets/FormState.h"
#include "widgets/HintText.h"
#include "widgets/NumericEdit.h"
#include "widgets/RadioGroup.h"
#include "widgets/TimeText.h"

// Diagnostics of the timed change, off unless QT_LOGGING_RULES switches them on
// ("motivkarussell.change.debug=true"): bench/soak.sh times a tick against the root window.
Q_LOGGING_CATEGORY(lcChange, "motivkarussell.change", QtWarningMsg)

namespace {

const QString kWindowName = QStringLiteral("hintergrundbildeinstellungen");
const QString kHelpPage = QStringLiteral("https://www.qx-werk.de/motivkarussell-help.shtml");
constexpr int kBalloonTimeoutMs = 10000;

struct Geometry {
    int left, top, width, height;
};

void Place(QWidget* widget, const Geometry& g) {
    widget->setGeometry(g.left, g.top, g.width, g.height);
}

// The items use the whole width of their frame, as the fallback fonts run wider than
// "Segoe UI".
void TightenRadioGroup(RadioGroup* group) {
    group->layout()->setContentsMargins(4, 0, 2, 0);
    group->layout()->setSpacing(0);
}

// A check box's text is not cut where the font runs wider; the space to its right is free.
void WidenToText(QWidget* widget) {
    widget->resize(std::max(widget->width(), widget->sizeHint().width()), widget->height());
}

// The window's font: "Segoe UI" 8 pt (11 px at 96 dpi), else a face of similar width
// before the system's own sans serif, which is often much wider.
QFont WindowFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Selawik"),
                      QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans")});
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

std::optional<qint64> MinutesToMilliseconds(double minutes) {
    const double ms = std::trunc(minutes * 60 * 1000);
    // Beyond this a qint64 cannot hold the value; such an interval counts as uncomputable.
    constexpr double kLimit = 9.0e18;
    if (!std::isfinite(ms) || std::fabs(ms) > kLimit) return std::nullopt;
    return static_cast<qint64>(ms);
}

void ShowTrayOrDesktopBalloon(QSystemTrayIcon* tray, const QString& title, const QString& text) {
    if (tray && tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable() &&
        QSystemTrayIcon::supportsMessages()) {
        tray->showMessage(title, text, QSystemTrayIcon::Information, kBalloonTimeoutMs);
    } else {
        ShowDesktopNotification(title, text, kBalloonTimeoutMs);
    }
}

}  // namespace

WindowServices DefaultWindowServices() {
    WindowServices services;
    services.Now = [] { return QDateTime::currentDateTime(); };
    // Seeded from the clock once per run.
    static QRandomGenerator generator(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch() ^
                                                           QCoreApplication::applicationPid()));
    services.RandomBelow = [](int n) { return static_cast<int>(generator.bounded(n)); };
    services.TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    services.ChooseColour = [](QWidget* parent, const QColor& initial) -> std::optional<QColor> {
        QColorDialog dialog(initial, parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.selectedColor();
    };
    services.OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    services.ShowAboutDialog = [](QWidget* owner) { Tinfodialog::Execute(owner); };
    services.ApplyWallpaper = [](const QString& file, quint32 colour, int alignment, int stretch) {
        ApplyWallpaper(file, colour, alignment, stretch);
    };
    services.CreateAutostartShortcut = CreateAutostartShortcut;
    services.LoadListFile = [](const QString& filePath, StringList& list, TextEncoding& encoding) {
        LoadListFile(filePath, list, encoding);
    };
    services.Arguments = GivenArguments();
    services.ProgramPath = QCoreApplication::applicationFilePath();
    return services;
}

Thintergrundbildeinstellungen::Thintergrundbildeinstellungen(WindowServices services)
    : services_(std::move(services)) {
    // First of all, so that no hand-over finds the program without it.
    InstanceCheck1 = new TInstanceCheck(this);
    InstanceCheck1->setObjectName(QStringLiteral("InstanceCheck1"));
    // A second start without a command leaves the window where it is.
    InstanceCheck1->BringToFrontWhenRefused = false;
    InstanceCheck1->OnNewInstance = [this](TInstanceCheck* Sender, std::uint32_t ProcessId,
                                           StringList& Params, bool& Allow) {
        InstanceCheck1NewInstance(Sender, ProcessId, Params, Allow);
    };
    CompleteServices();
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Einstellungen Motivkarussell"));
    setWindowIcon(ApplicationIcon());
    setFont(WindowFont(11));
    setFixedSize(372, 504);
    // Hints show also while another window is active, as the tray user expects.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    move(0, 0);

    Timer = new LongTimer(this, services_.MonotonicMs);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->SetInterval(1000);
    connect(Timer, &LongTimer::timeout, this,
            [this] { Guarded(&Thintergrundbildeinstellungen::OnTimerTick); });

    Zeitakttimer = new QTimer(this);
    Zeitakttimer->setObjectName(QStringLiteral("Zeitakttimer"));
    Zeitakttimer->setInterval(1000);
    connect(Zeitakttimer, &QTimer::timeout, this,
            [this] { Guarded(&Thintergrundbildeinstellungen::ZeitakttimerTimer); });

    QCoreApplication::instance()->installEventFilter(this);
    CreateControls();
    CreateMenu();
    CreateTray();
    SetTabOrder();
    Zeitakttimer->start();

    Guarded(&Thintergrundbildeinstellungen::FormCreate);
    // Without a notification area a hidden window could not be reached again.
    if (!services_.TrayAvailable()) show();
}

void Thintergrundbildeinstellungen::CompleteServices() {
    const WindowServices defaults = DefaultWindowServices();
    const auto complete = [](auto& member, const auto& fallback) {
        if (!member) member = fallback;
    };
    complete(services_.Now, defaults.Now);
    complete(services_.RandomBelow, defaults.RandomBelow);
    complete(services_.TrayAvailable, defaults.TrayAvailable);
    complete(services_.ChooseColour, defaults.ChooseColour);
    complete(services_.OpenUrl, defaults.OpenUrl);
    complete(services_.ShowAboutDialog, defaults.ShowAboutDialog);
    complete(services_.ApplyWallpaper, defaults.ApplyWallpaper);
    complete(services_.CreateAutostartShortcut, defaults.CreateAutostartShortcut);
    complete(services_.LoadListFile, defaults.LoadListFile);
    if (services_.ProgramPath.isEmpty()) services_.ProgramPath = defaults.ProgramPath;
    if (services_.EndAfterMs <= 0) services_.EndAfterMs = kEndAfterMs;
}

Thintergrundbildeinstellungen::~Thintergrundbildeinstellungen() {
    FormDestroy();
}

void Thintergrundbildeinstellungen::CreateControls() {
    // Creation order is the order of the keys in the settings file.
    Optionen = new RadioGroup(QStringLiteral("Optionen"), this);
    Optionen->setObjectName(QStringLiteral("Optionen"));
    Optionen->setItems({QStringLiteral("Wallpaper manuell wechseln"),
                        QStringLiteral("Beim Start wechseln"),
                        QStringLiteral("Start wechseln, dann beenden"),
                        QStringLiteral("Alle xx Minuten wechseln")});
    Place(Optionen, {172, 7, 184, 113});
    SetHint(Optionen, QStringLiteral("Optionen|Allgemeines Verhalten des Programmes."));

    Bildoptionen = new RadioGroup(QStringLiteral("Anordnung"), this);
    Bildoptionen->setObjectName(QStringLiteral("bildoptionen"));
    Bildoptionen->setItems({QStringLiteral("Linksbündig"), QStringLiteral("Rechtsbündig"),
                            QStringLiteral("Zentriert"), QStringLiteral("Kacheln")});
    Bildoptionen->setItemIndex(1);
    Place(Bildoptionen, {172, 124, 183, 120});
    SetHint(Bildoptionen, QStringLiteral("Anordnung|Ausrichtung des Bildes am Fenster wenn es "
                                         "nicht Fenstergröße hat"));

    Strecken = new RadioGroup(QStringLiteral("Strecken"), this);
    Strecken->setObjectName(QStringLiteral("strecken"));
    Strecken->setItems({QStringLiteral("Nicht gestreckt"),
                        QStringLiteral("Seitenverhältnis bewahren"),
                        QStringLiteral("Desktop ausfüllen")});
    Strecken->setItemIndex(1);
    Place(Strecken, {7, 7, 170, 84});
    SetHint(Strecken, QStringLiteral("Strecken|Verhalten wenn das Bild kleiner oder größer als "
                                     "der Desktop ist"));

    Usedateiliste = new QCheckBox(QStringLiteral("Verzeichnisliste nutzen"), this);
    Usedateiliste->setObjectName(QStringLiteral("usedateiliste"));
    Usedateiliste->setChecked(true);
    Place(Usedateiliste, {7, 104, 129, 14});
    SetHint(Usedateiliste,
            QStringLiteral("Verzeichnisliste|Verzichtet auf das Scannen des Verzeichnis bei "
                           "jedem Start. Bei einem Rescan wird eine Bilderliste angelegt die "
                           "fortan immer genutzt wird."));

    verzeichnis = new FolderPathEdit(this);
    verzeichnis->setObjectName(QStringLiteral("verzeichnis"));
    verzeichnis->setFont(WindowFont(12));
    Place(verzeichnis, {6, 280, 343, 20});
    SetHint(verzeichnis, QStringLiteral("Verzeichnis in dem die Bilder abgelegt sind"));

    filter = new QLineEdit(QStringLiteral("*.jpg;*.jpeg;*.png"), this);
    filter->setObjectName(QStringLiteral("filter"));
    Place(filter, {7, 332, 343, 21});
    SetHint(filter, QStringLiteral("Filter|Filteer um Bilder zu suchen. Legt Dateitypen fest."));

    Minuten = new NumericEdit(this);
    Minuten->setObjectName(QStringLiteral("Minuten"));
    Place(Minuten, {7, 223, 75, 21});
    SetHint(Minuten, QStringLiteral("Wechselzeit|Wechsel alle nn Minuten. Nur relevant wenn bei "
                                    "Optionen  \"Alle xxx Minuten wechseln\" angegeben ist"));
    Minuten->installEventFilter(this);

    Quietmode = new QCheckBox(QStringLiteral("Quet Mode"), this);
    Quietmode->setObjectName(QStringLiteral("Quietmode"));
    Quietmode->setChecked(true);
    Place(Quietmode, {7, 132, 129, 14});
    SetHint(Quietmode, QStringLiteral("Quiet Mode| Gibt beim Bilderwechsel keine Infos in der "
                                      "Taskleiste aus"));

    Sequentiell = new QCheckBox(QStringLiteral("Sequentiell"), this);
    Sequentiell->setObjectName(QStringLiteral("Sequentiell"));
    Place(Sequentiell, {7, 160, 129, 14});
    SetHint(Sequentiell, QStringLiteral("Sequentiell|Wenn aktiviert, dann wrrden die Bilder "
                                        "sequentiell angezeigt anstatt zufällig"));

    for (RadioGroup* group : {Optionen, Bildoptionen, Strecken}) TightenRadioGroup(group);

    Sortieren = new QCheckBox(QStringLiteral("Liste sortieren"), this);
    Sortieren->setObjectName(QStringLiteral("Sortieren"));
    Place(Sortieren, {7, 186, 129, 14});
    SetHint(Sortieren, QStringLiteral("Liste sortieren|Wichtig für sequentielle Anzeige, "
                                      "sortiert Dateiname, sonst Reihenfolge im Verzeichnis "
                                      "(nach Erstellung / Änderung)"));

    for (QWidget* box : {Usedateiliste, Quietmode, Sequentiell, Sortieren}) WidenToText(box);

    Label2 = new QLabel(QStringLiteral("Hintergrundwechsel (min)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Place(Label2, {7, 204, 133, 13});

    Label1 = new QLabel(QStringLiteral("Bilder sind in diesem Verzeichnis:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Place(Label1, {7, 263, 169, 13});

    filterLabel =
        new QLabel(QStringLiteral("Filtertext (mehrere Einträge mit \";\" trennen)."), this);
    filterLabel->setObjectName(QStringLiteral("filterLabel"));
    filterLabel->setBuddy(filter);
    Place(filterLabel, {7, 316, 343, 13});

    struct ButtonSpec {
        QPushButton*& field;
        const char* name;
        QString caption;
        int image;
        Geometry geometry;
        QString hint;
        void (Thintergrundbildeinstellungen::*handler)();
    };
    const ButtonSpec buttons[] = {
        {Button4,
         "Button4",
         QStringLiteral("&Beenden"),
         11,
         {8, 368, 70, 30},
         QStringLiteral("Beenden|Beendet das Programm"),
         &Thintergrundbildeinstellungen::Beenden2Click},
        {Button3,
         "Button3",
         QStringLiteral("&Info"),
         6,
         {96, 368, 64, 30},
         QStringLiteral("Info|Information über das Programm, neue Version holen, Mail an Autor "
                        "schreiben"),
         &Thintergrundbildeinstellungen::Info1Click},
        {testbut,
         "testbut",
         QStringLiteral("Test"),
         1,
         {180, 368, 80, 30},
         QStringLiteral("Test|Wechselt das Hintergrundbild bei den vorligenden Einstellungen"),
         &Thintergrundbildeinstellungen::Test_Changewallpaper},
        {okbut,
         "okbut",
         QStringLiteral("OK"),
         0,
         {9, 408, 70, 30},
         QStringLiteral("Ok|Schließt das Menü, das Programm ist weiterhin im Tray aktiv und kann "
                        "dort aktiviet werden"),
         &Thintergrundbildeinstellungen::Okbutclick},
        {Button2,
         "Button2",
         QStringLiteral("Hilfe"),
         5,
         {96, 408, 64, 30},
         QStringLiteral("Hilfe|Öffnet Hilfedatei im Webbrowser"),
         &Thintergrundbildeinstellungen::HilfeClick},
        {rescanbut,
         "rescanbut",
         QStringLiteral("&Rescan"),
         2,
         {180, 408, 80, 30},
         QStringLiteral("Recan|Liest das Verzeichnis mit den Bildern neu ein"),
         &Thintergrundbildeinstellungen::RescanbutClick},
        {Button1,
         "Button1",
         QStringLiteral("Autostart"),
         4,
         {275, 408, 80, 30},
         QStringLiteral("Autostart|Legt eine Verknüpfung im Autostartmenü an"),
         &Thintergrundbildeinstellungen::Autostartclick},
    };
    for (const ButtonSpec& spec : buttons) {
        // The quit button keeps the platform's own place for its picture.
        spec.field = &spec.field == &Button4
                         ? new QPushButton(ImageListIcon(spec.image), spec.caption, this)
                         : new ImageButton(ImageListIcon(spec.image), spec.caption, 6, this);
        spec.field->setObjectName(QLatin1String(spec.name));
        spec.field->setIconSize(QSize(16, 16));
        Place(spec.field, spec.geometry);
        SetHint(spec.field, spec.hint);
        connect(spec.field, &QPushButton::clicked, this,
                [this, handler = spec.handler] { Guarded(handler); });
    }

    Hintergrundbut = new ColourButton(this);
    Hintergrundbut->setObjectName(QStringLiteral("hintergrundbut"));
    Place(Hintergrundbut, {276, 368, 80, 30});
    SetHint(Hintergrundbut, QStringLiteral("Hintergrundfarbe|Ändert die Hintergrundfarbe. Sie ist "
                                           "bei nicht ausgefüllten Bildern am Rande sichtbar"));
    connect(Hintergrundbut, &QPushButton::clicked, this,
            [this] { Guarded(&Thintergrundbildeinstellungen::Hintergrundbutclick); });

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(Label3, {16, 448, 348, 52});

    connect(Optionen, &RadioGroup::itemIndexChanged, this,
            [this] { Guarded(&Thintergrundbildeinstellungen::Optionenclick); });
    connect(Minuten, &NumericEdit::exited, this, [this] {
        if (!std::exchange(minutesLeftForControl_, false)) return;
        Guarded(&Thintergrundbildeinstellungen::Minutenexit);
    });
}

QAction* Thintergrundbildeinstellungen::AddMenuItem(
    const char* name, const QString& caption, int image,
    void (Thintergrundbildeinstellungen::*handler)()) {
    QAction* action = new QAction(ImageListIcon(image), caption, PopupMenu2);
    action->setObjectName(QLatin1String(name));
    PopupMenu2->addAction(action);
    connect(action, &QAction::triggered, this, [this, handler] { Guarded(handler); });
    return action;
}

void Thintergrundbildeinstellungen::CreateMenu() {
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    using W = Thintergrundbildeinstellungen;
    AddMenuItem("Menzeigen2", QStringLiteral("&Menü zeigen"), 3, &W::Zeigen1Click);
    AddMenuItem("letztesbild1", QStringLiteral("&Info über das letzte Bild"), 10,
                &W::letztesbild1Click);
    AddMenuItem("DateinamedesletztenBildesindieZwischenablage1",
                QStringLiteral("&Dateiname des letzten Bildes in die Zwischenablage"), 8,
                &W::DateinamedesletztenBildesindieZwischenablage1Click);
    AddMenuItem("Menzeigen1", QStringLiteral("&Test / Bild wechseln"), 1, &W::Test_Changewallpaper);
    AddMenuItem("RscanBildervzeichnis1", QStringLiteral("&Rscan Bildervzeichnis"), 2,
                &W::RescanbutClick);
    AddMenuItem("Hintergrundfarbesetzen1", QStringLiteral("&Hintergrundfarbe setzen"), 9,
                &W::Hintergrundbutclick);
    AddMenuItem("VerknpfungInsAutostartmen1", QStringLiteral("&Verknüpfung Ins Autostartmenü "), 4,
                &W::Autostartclick);
    AddMenuItem("Hilfe1", QStringLiteral("&Hilfe"), 5, &W::HilfeClick);
    AddMenuItem("Info2", QStringLiteral("&Info"), 6, &W::Info1Click);
    AddMenuItem("Beenden2", QStringLiteral("&Beenden"), 7, &W::Beenden2Click);
}

void Thintergrundbildeinstellungen::CreateTray() {
    TrayIcon = new QSystemTrayIcon(ApplicationIcon(), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QStringLiteral("Motivkarussell"));
    TrayIcon->setContextMenu(PopupMenu2);
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            &Thintergrundbildeinstellungen::OnTrayActivated);
    // Shown also while no notification area exists: it appears when a panel starts later.
    TrayIcon->show();
}

void Thintergrundbildeinstellungen::OnTrayActivated(int reason) {
    // StatusNotifierItem hosts report a click only as a single activation; on XEmbed trays
    // a single click comes before every double-click and opens nothing.
    const bool open =
        reason == QSystemTrayIcon::DoubleClick ||
        (reason == QSystemTrayIcon::Trigger && platform::TrayReportsOnlySingleClicks());
    if (open) Guarded(&Thintergrundbildeinstellungen::Zeigen1Click);
}

void Thintergrundbildeinstellungen::SetTabOrder() {
    // By tab position 0, 1, 2 ...
    QWidget* const order[] = {Bildoptionen,  okbut,       Hintergrundbut, Strecken,    testbut,
                              Usedateiliste, rescanbut,   Optionen,       verzeichnis, filter,
                              Button1,       Button2,     Button3,        Minuten,     Button4,
                              Quietmode,     Sequentiell, Sortieren};
    // Chained leaf by leaf: Qt's ordering of whole group boxes mixes up their children.
    std::vector<QWidget*> leaves;
    for (QWidget* control : order) {
        if (auto* group = qobject_cast<RadioGroup*>(control)) {
            for (int i = 0; i < group->count(); ++i) leaves.push_back(group->button(i));
        } else if (auto* pathEdit = qobject_cast<FolderPathEdit*>(control)) {
            leaves.push_back(pathEdit->lineEdit());
        } else {
            leaves.push_back(control);
        }
    }
    for (size_t i = 1; i < leaves.size(); ++i) setTabOrder(leaves[i - 1], leaves[i]);
    // The window's menu opens on a right-click anywhere, over the edits' own menus too.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child != PopupMenu2) child->setContextMenuPolicy(Qt::NoContextMenu);
    }
}

void Thintergrundbildeinstellungen::Guarded(void (Thintergrundbildeinstellungen::*handler)()) {
    RunGuarded(this, [this, handler] { (this->*handler)(); });
}

// ---- start-up ------------------------------------------------------------------------

void Thintergrundbildeinstellungen::FormCreate() {
    Num_ = 0;
    if (IsRegSwitch(services_.Arguments)) {
        services_.CreateAutostartShortcut(QStringLiteral("Motivkarussell"), services_.ProgramPath,
                                          QStringLiteral("-auto"));
    }
    Dateiliste_.Clear();
    Dateiliste_.SetSorted(false);
    LoadFormState(this, AppPaths().SettingsFile, kWindowName);
    LoadFormGeometry(this, AppPaths().SettingsFile, kWindowName);
    LoadColorAndIndex();
    Optionenclick();
    Dateiliste_.SetSorted(Sortieren->isChecked());
    const QString folder = verzeichnis->path();
    if (folder.isEmpty() || !FolderExists(folder)) verzeichnis->setPath(AppPaths().PicturesFolder);
    ObtainImageList();
    DispatchRunMode();
    TrayIcon->setIcon(ApplicationIcon());
    hide();
}

void Thintergrundbildeinstellungen::ObtainImageList() {
    const int mode = Optionen->itemIndex();
    if (mode > kRunModeManual && Usedateiliste->isChecked() && PathExists(ListFilePath())) {
        services_.LoadListFile(ListFilePath(), Dateiliste_, listEncoding_);
    } else {
        SucheBilder();
    }
}

void Thintergrundbildeinstellungen::DispatchRunMode() {
    switch (Optionen->itemIndex()) {
        case kRunModeManual:
            Timer->SetEnabled(false);
            break;
        case kRunModeAtStart:
            Test_Changewallpaper();
            break;
        case kRunModeAtStartThenEnd:
            Test_Changewallpaper();
            SetTimerTask(TimerTask::EndProgram);
            Timer->SetInterval(services_.EndAfterMs);
            Timer->SetEnabled(true);
            break;
        case kRunModeEveryMinutes:
            Minutenexit();
            break;
        default:
            break;
    }
}

// ---- the change cycle and the timers --------------------------------------------------

void Thintergrundbildeinstellungen::Test_Changewallpaper() {
    bool scanned = false;
    if (Dateiliste_.IsEmpty()) {
        SucheBilder();
        scanned = true;
    }
    std::optional<int> picked = PickImage();
    // A list whose pictures are all gone (a renamed folder, an unplugged disk) is scanned
    // anew, as an empty one is.
    if (!picked && !scanned && NoImageLeft()) {
        SucheBilder();
        picked = PickImage();
    }
    if (!picked) {
        // Else the one picture left is the current one: nothing to change, nothing to say.
        if (NoImageLeft()) ReportNoPictures();
        return;
    }
    noPicturesReported_ = false;
    Lastname_ = Dateiliste_.At(*picked);
    lastchanged_ = services_.Now();
    services_.ApplyWallpaper(Lastname_, QColorToColour(Hintergrundbut->colour()),
                             Bildoptionen->itemIndex(), Strecken->itemIndex());
    if (Quietmode->isChecked()) return;
    ShowBalloon(QStringLiteral("Neues Wallpaper...") + FileNamePart(Lastname_));
}

std::optional<int> Thintergrundbildeinstellungen::PickImage() {
    PickRules rules;
    rules.sequential = Sequentiell->isChecked();
    rules.lastname = Lastname_;
    rules.randomBelow = services_.RandomBelow;
    return PickNextImage(Dateiliste_, Num_, rules);
}

bool Thintergrundbildeinstellungen::NoImageLeft() const {
    for (int i = 0; i < Dateiliste_.Count(); ++i) {
        if (ImageFileExists(Dateiliste_.At(i))) return false;
    }
    return true;
}

void Thintergrundbildeinstellungen::ReportNoPictures() {
    if (std::exchange(noPicturesReported_, true)) return;
    ShowBalloon(QStringLiteral("Keine Bilder gefunden in ") + verzeichnis->path());
}

void Thintergrundbildeinstellungen::Optionenclick() {
    const bool everyMinutes = Optionen->itemIndex() == kRunModeEveryMinutes;
    Timer->SetEnabled(Minuten->value() > 0 && everyMinutes);
    // A click on "every N minutes" gives the timer its interval and its task at once,
    // instead of running on with whatever it had before.
    if (everyMinutes && Timer->Enabled()) {
        SetTimerTask(TimerTask::ChangeWallpaper);
        ApplyMinutesInterval();
    }
    Minuten->setEnabled(everyMinutes);
    verzeichnis->setEnabled(Optionen->itemIndex() > kRunModeManual);
}

void Thintergrundbildeinstellungen::Minutenexit() {
    Timer->SetEnabled(Minuten->value() > 0);
    SetTimerTask(TimerTask::ChangeWallpaper);
    if (Timer->Enabled()) ApplyMinutesInterval();
    Test_Changewallpaper();
}

void Thintergrundbildeinstellungen::ApplyMinutesInterval() {
    std::optional<qint64> ms = MinutesToMilliseconds(Minuten->value());
    if (!ms) {
        Minuten->setValue(10);
        ms = MinutesToMilliseconds(10);
    }
    Timer->SetInterval(*ms);
}

void Thintergrundbildeinstellungen::SetTimerTask(TimerTask task) {
    timerTask_ = task;
    Timer->Restart();
}

void Thintergrundbildeinstellungen::OnTimerTick() {
    qCDebug(lcChange, "tick %lld", QDateTime::currentMSecsSinceEpoch());
    if (timerTask_ == TimerTask::EndProgram)
        Beenden2Click();
    else
        Test_Changewallpaper();
}

void Thintergrundbildeinstellungen::ZeitakttimerTimer() {
    const QDateTime now = services_.Now();
    constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
    // Before the first change the elapsed time counts from day zero: the time of day.
    qint64 elapsed =
        lastchanged_ ? lastchanged_->msecsTo(now) % kDayMs : now.time().msecsSinceStartOfDay();
    if (elapsed < 0) elapsed += kDayMs;
    Label3->setText(QStringLiteral("Zeit seit letztem Wechsel: %1, letzte Datei: %2")
                        .arg(LongTimeText(QLocale(), QTime::fromMSecsSinceStartOfDay(
                                                         static_cast<int>(elapsed))),
                             Lastname_));
}

void Thintergrundbildeinstellungen::ShowBalloon(const QString& text) {
    const QString title = QStringLiteral("Motivkarussell");
    if (services_.ShowBalloon)
        services_.ShowBalloon(title, text);
    else
        ShowTrayOrDesktopBalloon(TrayIcon, title, text);
}

// ---- commands of a start ---------------------------------------------------------------

void Thintergrundbildeinstellungen::InstanceCheck1NewInstance(TInstanceCheck*, std::uint32_t,
                                                              StringList& Params, bool& Allow) {
    Allow = false;
    RunCommands(ProgramCommands(Params.Items().mid(1)));
}

void Thintergrundbildeinstellungen::RunCommands(const QList<ProgramCommand>& commands) {
    if (commands.isEmpty()) return;
    QTimer::singleShot(0, this, [this, commands] {
        for (const ProgramCommand command : commands) {
            switch (command) {
                case ProgramCommand::Next:
                    Guarded(&Thintergrundbildeinstellungen::NextWallpaper);
                    break;
                case ProgramCommand::Show:
                    Guarded(&Thintergrundbildeinstellungen::ShowInFront);
                    break;
                case ProgramCommand::Quit:
                    Guarded(&Thintergrundbildeinstellungen::Beenden2Click);
                    return;
                case ProgramCommand::Help:
                case ProgramCommand::Version:
                    break;  // answered before a copy starts
            }
        }
    });
}

void Thintergrundbildeinstellungen::NextWallpaper() {
    Test_Changewallpaper();
    if (timerTask_ == TimerTask::ChangeWallpaper) Timer->Restart();
}

void Thintergrundbildeinstellungen::ShowInFront() {
    Zeigen1Click();
    ForceForegroundWindow(windowHandle());
}

// ---- hiding, showing, ending ------------------------------------------------------------

void Thintergrundbildeinstellungen::ApplicationEvents1Minimize() {
    // Without a notification area the window stays minimised in the task bar instead.
    if (!services_.TrayAvailable()) {
        if (isVisible()) showMinimized();
        return;
    }
    hide();
    setWindowState(windowState() | Qt::WindowMinimized);
    TrayIcon->show();
}

void Thintergrundbildeinstellungen::Zeigen1Click() {
    ZeitakttimerTimer();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Thintergrundbildeinstellungen::Okbutclick() {
    SaveAllSettings();
    ApplicationEvents1Minimize();
}

void Thintergrundbildeinstellungen::Beenden2Click() {
    close();
}

void Thintergrundbildeinstellungen::Terminate() {
    ending_ = true;
    CloseModalWidgets();
    close();
}

void Thintergrundbildeinstellungen::closeEvent(QCloseEvent* event) {
    // Formclose: an error while saving keeps the program running, unless the program is
    // asked to end from outside.
    if (ending_) {
        SaveOnTheWayOut();
    } else if (!RunGuarded(this, [this] { SaveAllSettings(); })) {
        event->ignore();
        return;
    }
    event->accept();
    emit ProgramEnds();
}

void Thintergrundbildeinstellungen::FormDestroy() {
    // The event loop has ended: a box would hold up the end, above all after a signal.
    SaveOnTheWayOut();
}

void Thintergrundbildeinstellungen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible() &&
        services_.TrayAvailable()) {
        // Hide once the window system has finished minimising.
        QTimer::singleShot(0, this, [this] { ApplicationEvents1Minimize(); });
    }
}

// ---- keys, menu, the minutes edit -------------------------------------------------------

void Thintergrundbildeinstellungen::keyPressEvent(QKeyEvent* event) {
    // Reaches the window only when the focused control did not use the key itself.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        testbut->click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        auto* focusedButton = qobject_cast<QPushButton*>(focusWidget());
        (focusedButton ? focusedButton : okbut)->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Thintergrundbildeinstellungen::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu2->popup(event->globalPos());
}

bool Thintergrundbildeinstellungen::eventFilter(QObject* watched, QEvent* event) {
    // The end of the session asks the application to quit: the program ends as on a signal,
    // also while a modal box is open.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        Terminate();
        return true;
    }
    if (watched == Minuten && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        minutesLeftForControl_ =
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- saving ---------------------------------------------------------------------------

void Thintergrundbildeinstellungen::LoadColorAndIndex() {
    const IniDocument document(AppPaths().SettingsFile);
    const int colour =
        document.ReadInteger(QStringLiteral("Hintergrund"), QStringLiteral("Farbe"),
                             static_cast<int>(QColorToColour(Hintergrundbut->colour())));
    Hintergrundbut->setColour(ColourToQColor(static_cast<quint32>(colour)));
    Num_ = document.ReadInteger(QStringLiteral("LastNum"), QStringLiteral("Index"), Num_);
}

void Thintergrundbildeinstellungen::StoreColorAndIndex(IniDocument& document) const {
    document.WriteInteger(QStringLiteral("Hintergrund"), QStringLiteral("Farbe"),
                          static_cast<int>(QColorToColour(Hintergrundbut->colour())));
    document.WriteInteger(QStringLiteral("LastNum"), QStringLiteral("Index"), Num_);
}

void Thintergrundbildeinstellungen::SaveColorAndIndex() {
    IniDocument document(AppPaths().SettingsFile);
    try {
        StoreColorAndIndex(document);
    } catch (...) {
        document.UpdateFile();
        throw;
    }
    document.UpdateFile();
}

// The list file first, then the settings file in one write: a crash or a full disk
// leaves the settings all old or all new, and an OK that fails changes none of them.
std::vector<std::function<void()>> Thintergrundbildeinstellungen::SaveSteps() {
    return {[this] { SaveListFile(ListFilePath(), Dateiliste_, listEncoding_); },
            [this] { SaveSettingsFile(); }};
}

void Thintergrundbildeinstellungen::SaveSettingsFile() {
    IniDocument document(AppPaths().SettingsFile);
    StoreColorAndIndex(document);
    StoreFormState(this, document, kWindowName);
    StoreFormGeometry(this, document, kWindowName);
    document.UpdateFile();
}

void Thintergrundbildeinstellungen::SaveAllSettings() {
    for (const auto& step : SaveSteps()) step();
}

void Thintergrundbildeinstellungen::SaveOnTheWayOut() {
    QStringList failures;
    for (const auto& step : SaveSteps()) {
        if (const std::optional<QString> failure = FailureOf(step)) failures << *failure;
    }
    // The second save on the way out says nothing new when the same files failed again.
    if (failures.isEmpty() || failures == std::exchange(reportedOnTheWayOut_, failures)) return;
    ReportWithoutBox(failures.join(QLatin1Char('\n')));
}

// ---- the image list -------------------------------------------------------------------

void Thintergrundbildeinstellungen::SucheBilder() {
    setCursor(Qt::WaitCursor);
    struct CursorBack {
        QWidget* window;
        ~CursorBack() { window->unsetCursor(); }
    } cursorBack{this};
    QCoreApplication::processEvents();
    Searchfiles(verzeichnis->path());
}

void Thintergrundbildeinstellungen::Searchfiles(const QString& Suchverzeichnis) {
    // An empty text is no folder, not the root of the file system.
    if (Suchverzeichnis.isEmpty()) return;
    QString folder = Suchverzeichnis;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (!FolderExists(folder)) return;
    Dateiliste_.Clear();
    {
        ListUpdate update(Dateiliste_);
        ScanImageList(folder, filter->text(), Dateiliste_);
    }
    SaveListFile(ListFilePath(), Dateiliste_, listEncoding_);
}

void Thintergrundbildeinstellungen::RescanbutClick() {
    SucheBilder();
    SaveListFile(ListFilePath(), Dateiliste_, listEncoding_);
}

// ---- the other commands ---------------------------------------------------------------

void Thintergrundbildeinstellungen::Hintergrundbutclick() {
    if (const std::optional<QColor> chosen = services_.ChooseColour(this, Hintergrundbut->colour()))
        Hintergrundbut->setColour(*chosen);
    // Re-rendered also after a cancel, as a way to redraw the current picture.
    services_.ApplyWallpaper(Lastname_, QColorToColour(Hintergrundbut->colour()),
                             Bildoptionen->itemIndex(), Strecken->itemIndex());
    SaveColorAndIndex();
}

void Thintergrundbildeinstellungen::HilfeClick() {
    services_.OpenUrl(QUrl(kHelpPage));
}

void Thintergrundbildeinstellungen::Info1Click() {
    services_.ShowAboutDialog(this);
}

void Thintergrundbildeinstellungen::letztesbild1Click() {
    ShowBalloon(QStringLiteral("Letztes Wallpaper: ") + FileNamePart(Lastname_));
}

void Thintergrundbildeinstellungen::DateinamedesletztenBildesindieZwischenablage1Click() {
    QGuiApplication::clipboard()->setText(Lastname_);
}

void Thintergrundbildeinstellungen::Autostartclick() {
    services_.CreateAutostartShortcut(QStringLiteral("Motivkarussell"), services_.ProgramPath,
                                      QStringLiteral("-auto"));
    QString text = AutostartConfirmationText();
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ShowMessageBox(this, MessageBoxKind::Information, text);
}
