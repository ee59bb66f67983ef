// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Hintergrundbildeinstellungsform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/AppIcons.h"
#include "app/Guard.h"
#include "app/TrayProgram.h"
#include "platform/MonitorPictures.h"
#include "wallpaper/Colour.h"
#include "widgets/AccessibleRoles.h"
#include "widgets/ColourButton.h"
#include "widgets/FolderPathEdit.h"
#include "widgets/FormGeometry.h"
#include "widgets/HintText.h"
#include "widgets/ImageButton.h"
#include "widgets/Mnemonic.h"
#include "widgets/NumericEdit.h"
#include "widgets/RadioGroup.h"

namespace {

// Left, top, width and height in pixels inside the fixed 372 x 504 window, handed unchanged to
// QWidget::setGeometry by Place.
struct Geometry {
    int left, top, width, height;
};

void Place(QWidget* widget, const Geometry& g) {
    widget->setGeometry(g.left, g.top, g.width, g.height);
}

// The items use the whole width of their frame, as the fallback fonts run wider than
// "Segoe UI".
void TightenRadioGroup(RadioGroup* group) {
    // Margins of 4 px on the left and 2 px on the right, none above or below, and no spacing
    // between items. The group must already have a layout, as it is used without a null check.
    group->layout()->setContentsMargins(4, 0, 2, 0);
    group->layout()->setSpacing(0);
}

// A check box's text is not cut where the font runs wider; the space to its right is free.
void WidenToText(QWidget* widget) {
    // Only widens, never narrows: a box placed 129 px wide whose text needs 140 px becomes 140 px
    // wide, and its height stays.
    widget->resize(std::max(widget->width(), widget->sizeHint().width()), widget->height());
}

// A field's label is its name for screen readers and moves the focus to it.
void TieLabel(QLabel* label, QWidget* field) {
    // setBuddy makes the label's mnemonic move the focus to the field. The field's accessible name
    // is the label's text passed through WithoutMnemonic.
    label->setBuddy(field);
    field->setAccessibleName(WithoutMnemonic(label->text()));
}

// The window's font: "Segoe UI" 8 pt (11 px at 96 dpi), else a face of similar width
// before the system's own sans serif, which is often much wider.
QFont WindowFont(int pixelSize) {
    // The families are tried in the listed order. The SansSerif hint only picks the system's face
    // when none of them is installed. The size is set in pixels, not points.
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Selawik"),
                      QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans")});
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

Thintergrundbildeinstellungen::Thintergrundbildeinstellungen(TrayProgram& program)
    : program_(program) {
    InstallAccessibleRoles();
    setObjectName(OptionsSection());
    setWindowTitle(tr("Einstellungen Motivkarussell"));
    setWindowIcon(ApplicationIcon());
    setFont(WindowFont(11));
    // Fixed size, because every control below is placed at absolute pixel coordinates inside 372 x
    // 504.
    setFixedSize(372, 504);
    // Hints show also while another window is active, as the tray user expects.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Starts at the top-left corner; PlaceWindow further down then applies the saved placement.
    move(0, 0);

    // Ticks once a second to refresh the elapsed-time label. It runs only while the window is
    // shown, because showEvent starts it and hideEvent stops it.
    Zeitakttimer = new QTimer(this);
    Zeitakttimer->setObjectName(QStringLiteral("Zeitakttimer"));
    Zeitakttimer->setInterval(1000);
    connect(Zeitakttimer, &QTimer::timeout, this,
            [this] { Guarded(&Thintergrundbildeinstellungen::ZeitakttimerTimer); });

    // The controls must exist first. The tab order chains them, the window menu walks all
    // children, and ShowOptions fills them.
    CreateControls();
    SetTabOrder();
    SetUpWindowMenu();
    ShowOptions(program_.Core().Options());
    PlaceWindow(this, program_.Core().Options().placement);

    Carousel& core = program_.Core();
    // Every later change of the core's options is written back into the controls.
    connect(&core, &Carousel::optionsChanged, this, &Thintergrundbildeinstellungen::ShowOptions);
    const auto showBusy = [this](bool busy) {
        if (busy)
            setCursor(Qt::WaitCursor);
        else
            unsetCursor();
    };
    // The cursor follows the core's busy state. The direct call covers a scan already running when
    // the window is built, since busyChanged only reports the next change.
    connect(&core, &Carousel::busyChanged, this, showBusy);
    showBusy(core.Scanning());  // opened while a scan runs
    // From here on the core takes its options from the controls. The destructor removes this
    // source again.
    core.SetOptionsSource([this] { return OptionsFromControls(); });
}

// The body runs before QWidget's destructor deletes the child controls, so OptionsFromControls can
// still read them. The options are handed to the core, and then the source is cleared so the core
// no longer calls into this window.
Thintergrundbildeinstellungen::~Thintergrundbildeinstellungen() {
    Carousel& core = program_.Core();
    core.SetOptions(OptionsFromControls());
    core.SetOptionsSource({});
}

void Thintergrundbildeinstellungen::CreateControls() {
    // An item's index is what runMode holds; ShowOptions writes it into the group and
    // OptionsFromControls reads it back.
    Optionen = new RadioGroup(tr("O&ptionen"), this);
    Optionen->setObjectName(QStringLiteral("Optionen"));
    Optionen->setItems({tr("Wallpaper manuell wechseln"), tr("Beim Start wechseln"),
                        tr("Start wechseln, dann beenden"), tr("Alle xx Minuten wechseln")});
    Place(Optionen, {176, 7, 186, 113});
    SetHint(Optionen, tr("Optionen|Allgemeines Verhalten des Programmes."));

    Bildoptionen = new RadioGroup(tr("A&nordnung"), this);
    Bildoptionen->setObjectName(QStringLiteral("bildoptionen"));
    Bildoptionen->setItems({tr("Linksbündig"), tr("Rechtsbündig"), tr("Zentriert"), tr("Kacheln")});
    Place(Bildoptionen, {176, 124, 186, 120});
    SetHint(Bildoptionen, tr("Anordnung|Ausrichtung des Bildes am Fenster wenn es "
                             "nicht Fenstergröße hat"));

    Strecken = new RadioGroup(tr("&Strecken"), this);
    Strecken->setObjectName(QStringLiteral("strecken"));
    Strecken->setItems(
        {tr("Nicht gestreckt"), tr("Seitenverhältnis bewahren"), tr("Desktop ausfüllen")});
    // Ends short of the "Optionen" frame beside it.
    Place(Strecken, {7, 7, 167, 84});
    SetHint(Strecken, tr("Strecken|Verhalten wenn das Bild kleiner oder größer als "
                         "der Desktop ist"));

    // field is a reference to the member pointer, so assigning it in the loop below fills the
    // member itself. Captions and hints are only marked with QT_TR_NOOP here and translated by tr
    // in the loop.
    struct CheckBoxSpec {
        QCheckBox*& field;
        const char* name;
        const char* caption;
        Geometry geometry;
        const char* hint;  // none: the caption says it all
    };
    const CheckBoxSpec boxes[] = {
        {Usedateiliste,
         "usedateiliste",
         QT_TR_NOOP("&Verzeichnisliste nutzen"),
         {7, 104, 129, 14},
         QT_TR_NOOP("Verzeichnisliste|Verzichtet auf das Scannen des Verzeichnis bei jedem Start. "
                    "Bei einem Rescan wird eine Bilderliste angelegt die fortan immer genutzt "
                    "wird.")},
        {Quietmode,
         "Quietmode",
         QT_TR_NOOP("&Quet Mode"),
         {7, 132, 129, 14},
         QT_TR_NOOP("Quiet Mode| Gibt beim Bilderwechsel keine Infos in der Taskleiste aus")},
        {Sequentiell,
         "Sequentiell",
         QT_TR_NOOP("Seq&uentiell"),
         {7, 160, 129, 14},
         QT_TR_NOOP("Sequentiell|Wenn aktiviert, dann wrrden die Bilder sequentiell angezeigt "
                    "anstatt zufällig")},
        {Sortieren,
         "Sortieren",
         QT_TR_NOOP("&Liste sortieren"),
         {7, 186, 129, 14},
         QT_TR_NOOP("Liste sortieren|Wichtig für sequentielle Anzeige, sortiert Dateiname, sonst "
                    "Reihenfolge im Verzeichnis (nach Erstellung / Änderung)")},
        {EigenesBildJeBildschirm,
         "EigenesBildJeBildschirm",
         QT_TR_NOOP("&Jeder Bildschirm ein eigenes Bild"),
         {7, 248, 355, 14},
         nullptr},
    };
    // For each box: create it, name it, place it, widen it to its text, and give it a hint unless
    // hint is null.
    for (const CheckBoxSpec& spec : boxes) {
        spec.field = new QCheckBox(tr(spec.caption), this);
        spec.field->setObjectName(QLatin1String(spec.name));
        Place(spec.field, spec.geometry);
        // Called after Place, so the size hint wins over the given width wherever the font needs
        // more room.
        WidenToText(spec.field);
        if (spec.hint) SetHint(spec.field, tr(spec.hint));
    }
    // This box has no label of its own, so its accessible name comes from its caption.
    EigenesBildJeBildschirm->setAccessibleName(WithoutMnemonic(EigenesBildJeBildschirm->text()));
    // Latches on: once the box has been ticked, by the user or by ShowOptions, OptionsFromControls
    // writes the option even if it is unticked again.
    connect(EigenesBildJeBildschirm, &QCheckBox::toggled, this,
            [this](bool on) { pictureForEachMonitorEverOn_ |= on; });
    // Hidden where the platform offers no picture per monitor. Its state is still read and written
    // as for the other boxes.
    EigenesBildJeBildschirm->setVisible(platform::OffersPicturePerMonitor());

    verzeichnis = new FolderPathEdit(this);
    verzeichnis->setObjectName(QStringLiteral("verzeichnis"));
    // 12 px, one pixel larger than the window font.
    verzeichnis->setFont(WindowFont(12));
    Place(verzeichnis, {6, 280, 343, 20});
    SetHint(verzeichnis, tr("Verzeichnis in dem die Bilder abgelegt sind"));

    filter = new QLineEdit(this);
    filter->setObjectName(QStringLiteral("filter"));
    Place(filter, {7, 332, 343, 21});
    SetHint(filter, tr("Filter|Filteer um Bilder zu suchen. Legt Dateitypen fest."));

    Minuten = new NumericEdit(this);
    Minuten->setObjectName(QStringLiteral("Minuten"));
    Place(Minuten, {7, 223, 75, 21});
    SetHint(Minuten, tr("Wechselzeit|Wechsel alle nn Minuten. Nur relevant wenn bei "
                        "Optionen  \"Alle xxx Minuten wechseln\" angegeben ist"));
    // The window's eventFilter watches this edit's focus loss, so exited is acted on only when the
    // focus went to another control.
    Minuten->installEventFilter(this);

    for (RadioGroup* group : {Optionen, Bildoptionen, Strecken}) TightenRadioGroup(group);

    Label2 = new QLabel(tr("Hintergrund&wechsel (min)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Place(Label2, {7, 204, 133, 13});

    Label1 = new QLabel(tr("Bil&der sind in diesem Verzeichnis:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Place(Label1, {7, 263, 169, 13});

    filterLabel = new QLabel(tr("&Filtertext (mehrere Einträge mit \";\" trennen)."), this);
    filterLabel->setObjectName(QStringLiteral("filterLabel"));
    // The labels are tied only after all fields exist. The folder label goes to the inner line
    // edit, so its mnemonic lands where one types, and the composite gets the same accessible
    // name.
    TieLabel(filterLabel, filter);
    TieLabel(Label2, Minuten);
    TieLabel(Label1, verzeichnis->LineEdit());
    verzeichnis->setAccessibleName(WithoutMnemonic(Label1->text()));
    Place(filterLabel, {7, 316, 343, 13});

    // field refers to the member pointer filled in the loop. handler is copied into each button's
    // connection.
    struct ButtonSpec {
        QPushButton*& field;
        const char* name;
        const char* caption;
        int image;
        Geometry geometry;
        const char* hint;
        std::function<void()> handler;
        // The style places picture and caption, as on the quit button; else the picture
        // stands at the left edge.
        bool stylePlacesPicture = false;
    };
    // p lets the handlers that only need the program capture it directly, without this.
    TrayProgram& p = program_;
    const ButtonSpec buttons[] = {
        {Button4,
         "Button4",
         QT_TR_NOOP("&Beenden"),
         11,
         {8, 368, 70, 30},
         QT_TR_NOOP("Beenden|Beendet das Programm"),
         [&p] { p.Beenden2Click(); },
         true},
        {Button3,
         "Button3",
         QT_TR_NOOP("&Info"),
         6,
         {96, 368, 64, 30},
         QT_TR_NOOP("Info|Information über das Programm, neue Version holen, Mail an Autor "
                    "schreiben"),
         [&p] { p.Info1Click(); }},
        {testbut,
         "testbut",
         QT_TR_NOOP("&Test"),
         1,
         {180, 368, 80, 30},
         QT_TR_NOOP("Test|Wechselt das Hintergrundbild bei den vorligenden Einstellungen"),
         [this] { Test_Changewallpaper(); }},
        {okbut,
         "okbut",
         QT_TR_NOOP("&OK"),
         0,
         {9, 408, 70, 30},
         // Qt gives the title bar's close button no tooltip: the difference is told here.
         QT_TR_NOOP("Ok|Schließt das Menü, das Programm ist weiterhin im Tray aktiv und kann "
                    "dort aktiviet werden. Das Schließen des Fensters (x in der Titelleiste) "
                    "beendet dagegen das Programm."),
         [this] { Okbutclick(); }},
        {Button2,
         "Button2",
         QT_TR_NOOP("&Hilfe"),
         5,
         {96, 408, 64, 30},
         QT_TR_NOOP("Hilfe|Öffnet Hilfedatei im Webbrowser"),
         [&p] { p.HilfeClick(); }},
        {rescanbut,
         "rescanbut",
         QT_TR_NOOP("&Rescan"),
         2,
         {180, 408, 80, 30},
         QT_TR_NOOP("Recan|Liest das Verzeichnis mit den Bildern neu ein"),
         [this] { RescanbutClick(); }},
        {Button1,
         "Button1",
         QT_TR_NOOP("&Autostart"),
         4,
         {275, 408, 80, 30},
         QT_TR_NOOP("Autostart|Legt eine Verknüpfung im Autostartmenü an"),
         [&p] { p.Autostartclick(); }},
    };
    // Only the quit button is a plain QPushButton; every other button is an ImageButton, created
    // with the extra argument 6.
    for (const ButtonSpec& spec : buttons) {
        spec.field = spec.stylePlacesPicture
                         ? new QPushButton(ImageListIcon(spec.image), tr(spec.caption), this)
                         : new ImageButton(ImageListIcon(spec.image), tr(spec.caption), 6, this);
        spec.field->setObjectName(QLatin1String(spec.name));
        spec.field->setIconSize(QSize(16, 16));
        Place(spec.field, spec.geometry);
        SetHint(spec.field, tr(spec.hint));
        // The handler is copied into the lambda because spec and the buttons array end with this
        // function. Each click runs through program_.Guarded, so an exception ends in the guard
        // and not in the event loop.
        connect(spec.field, &QPushButton::clicked, this,
                [this, handler = spec.handler] { program_.Guarded(handler); });
    }

    Hintergrundbut = new ColourButton(this);
    Hintergrundbut->setObjectName(QStringLiteral("hintergrundbut"));
    Place(Hintergrundbut, {276, 368, 80, 30});
    SetHint(Hintergrundbut, tr("Hintergrundfarbe|Ändert die Hintergrundfarbe. Sie ist "
                               "bei nicht ausgefüllten Bildern am Rande sichtbar"));
    // The button is named once now for its first colour, and again on every colourChanged.
    connect(Hintergrundbut, &ColourButton::colourChanged, this,
            &Thintergrundbildeinstellungen::NameColourButton);
    NameColourButton();
    connect(Hintergrundbut, &QPushButton::clicked, this,
            [this] { program_.Guarded([this] { program_.Hintergrundbutclick(); }); });

    // Filled with the core's ElapsedText; word wrap lets longer text use the 52 px height.
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(Label3, {16, 448, 348, 52});

    // itemIndexChanged would also fire for the setItemIndex in ShowOptions. The QSignalBlocker
    // there keeps that from reaching Optionenclick.
    connect(Optionen, &RadioGroup::itemIndexChanged, this,
            [this] { Guarded(&Thintergrundbildeinstellungen::Optionenclick); });
    connect(Minuten, &NumericEdit::exited, this, [this] {
        // std::exchange reads and clears the flag together. One move to another control therefore
        // runs Minutenexit once, while leaving through deactivation or a popup runs nothing.
        if (!std::exchange(minutesLeftForControl_, false)) return;
        Guarded(&Thintergrundbildeinstellungen::Minutenexit);
    });
}

void Thintergrundbildeinstellungen::SetTabOrder() {
    // As the eye reads the window: the left column, the right one, the fields below, then
    // the buttons row by row.
    QWidget* const order[] = {Strecken,    Usedateiliste, Quietmode,
                              Sequentiell, Sortieren,     Minuten,
                              Optionen,    Bildoptionen,  EigenesBildJeBildschirm,
                              verzeichnis, filter,        Button4,
                              Button3,     testbut,       Hintergrundbut,
                              okbut,       Button2,       rescanbut,
                              Button1};
    // Chained leaf by leaf: Qt's ordering of whole group boxes mixes up their children.
    std::vector<QWidget*> leaves;
    // A RadioGroup gives each of its item buttons, a FolderPathEdit gives its line edit then its
    // browse button, and any other control gives itself.
    for (QWidget* control : order) {
        if (auto* group = qobject_cast<RadioGroup*>(control)) {
            for (int i = 0; i < group->Count(); ++i) leaves.push_back(group->Button(i));
        } else if (auto* pathEdit = qobject_cast<FolderPathEdit*>(control)) {
            leaves.push_back(pathEdit->LineEdit());
            leaves.push_back(pathEdit->BrowseButton());
        } else {
            leaves.push_back(control);
        }
    }
    // Each leaf is chained after the one before it, so n leaves take n - 1 setTabOrder calls.
    for (size_t i = 1; i < leaves.size(); ++i) setTabOrder(leaves[i - 1], leaves[i]);
}

void Thintergrundbildeinstellungen::SetUpWindowMenu() {
    // The window's menu opens on a right-click anywhere, over the edits' own menus too, and
    // with Shift+F10 as with the Menu key.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    // The menu opens at the centre of the focused control, or of the window when nothing has the
    // focus.
    connect(menuKey, &QShortcut::activated, this, [this] {
        QWidget* anchor = focusWidget() ? focusWidget() : this;
        program_.PopupMenu()->popup(anchor->mapToGlobal(anchor->rect().center()));
    });
    // With NoContextMenu, a child passes right-clicks on to its parent and so to the window's
    // contextMenuEvent. The loop reaches only children that exist now, so this must run after
    // CreateControls.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setContextMenuPolicy(Qt::NoContextMenu);
    }
}

void Thintergrundbildeinstellungen::NameColourButton() {
    // HexRgb gives the "#rrggbb" form; pure red, for example, gives the name "Hintergrundfarbe
    // #ff0000".
    Hintergrundbut->setAccessibleName(
        tr("Hintergrundfarbe %1").arg(Hintergrundbut->colour().name(QColor::HexRgb)));
}

void Thintergrundbildeinstellungen::Guarded(void (Thintergrundbildeinstellungen::*handler)()) {
    // Calls the member handler on this through the member pointer, inside the program's guard.
    program_.Guarded([this, handler] { (this->*handler)(); });
}

// ---- the options in the controls --------------------------------------------------------

void Thintergrundbildeinstellungen::ShowOptions(const CarouselOptions& o) {
    // Filled in silently: the core holds these values already.
    const QSignalBlocker blockRunMode(Optionen);
    // Only Optionen's signals are blocked; it is the only control here whose change signal is
    // connected in this window.
    Optionen->setItemIndex(o.runMode);
    Bildoptionen->setItemIndex(o.alignment);
    Strecken->setItemIndex(o.stretch);
    Usedateiliste->setChecked(o.useListFile);
    verzeichnis->setPath(o.folder);
    filter->setText(o.filter);
    Minuten->setValue(o.minutes);
    Quietmode->setChecked(o.quietMode);
    Sequentiell->setChecked(o.sequential);
    Sortieren->setChecked(o.sorted);
    // The flag starts as whether the options hold the value at all. A value never stored stays
    // unstored unless the box gets ticked.
    pictureForEachMonitorEverOn_ = o.pictureForEachMonitor.has_value();
    EigenesBildJeBildschirm->setChecked(o.PictureForEachMonitor());
    Hintergrundbut->setColour(ColourToQColor(o.backgroundColour));
    // Needed here because the blocked signal keeps Optionenclick, which would otherwise update the
    // dependent controls, from running.
    EnableForRunMode();
}

CarouselOptions Thintergrundbildeinstellungen::OptionsFromControls() const {
    // Each field is read fresh from the controls. pictureForEachMonitor stays empty unless the box
    // has ever been on.
    CarouselOptions o;
    o.runMode = Optionen->itemIndex();
    o.alignment = Bildoptionen->itemIndex();
    o.stretch = Strecken->itemIndex();
    o.useListFile = Usedateiliste->isChecked();
    o.folder = verzeichnis->path();
    o.filter = filter->text();
    o.minutes = Minuten->value();
    o.quietMode = Quietmode->isChecked();
    o.sequential = Sequentiell->isChecked();
    o.sorted = Sortieren->isChecked();
    if (pictureForEachMonitorEverOn_)
        o.pictureForEachMonitor = EigenesBildJeBildschirm->isChecked();
    o.backgroundColour = QColorToColour(Hintergrundbut->colour());
    o.placement = PlacementOf(this);
    return o;
}

void Thintergrundbildeinstellungen::FocusRunModes() {
    // itemIndex is below 0 when no item is chosen; the first item then gets the focus.
    Optionen->Button(std::max(Optionen->itemIndex(), 0))->setFocus(Qt::TabFocusReason);
    // The next activation of the window marks this focus as coming from the keyboard; changeEvent
    // handles it.
    markRunModesOnActivation_ = true;
}

// The window's activation gives the focus back as the mouse would, unmarked; marked as by
// the keyboard, the focused item shows where the user is.
void Thintergrundbildeinstellungen::MarkFocusAsFromTheKeyboard() {
    // With this attribute, styles draw the focus indicator. The update repaints the focused
    // control so the indicator shows at once.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focused = focusWidget()) focused->update();
}

void Thintergrundbildeinstellungen::EnableForRunMode() {
    // The minutes only count in the every-minutes mode; the folder counts in any mode above
    // manual.
    Minuten->setEnabled(Optionen->itemIndex() == kRunModeEveryMinutes);
    verzeichnis->setEnabled(Optionen->itemIndex() > kRunModeManual);
}

// ---- handlers ---------------------------------------------------------------------------

void Thintergrundbildeinstellungen::Test_Changewallpaper() {
    // This and the next handlers only forward to the core, except that Optionenclick also updates
    // which controls are enabled.
    program_.Core().Test_Changewallpaper();
}

void Thintergrundbildeinstellungen::Optionenclick() {
    program_.Core().Optionenclick();
    EnableForRunMode();
}

void Thintergrundbildeinstellungen::Minutenexit() {
    program_.Core().Minutenexit();
}

void Thintergrundbildeinstellungen::RescanbutClick() {
    program_.Core().RescanbutClick();
}

void Thintergrundbildeinstellungen::ZeitakttimerTimer() {
    // Runs each second while the window is shown, and before each showing, so the label is current
    // when the window appears.
    Label3->setText(program_.Core().ElapsedText());
}

void Thintergrundbildeinstellungen::Zeigen1Click() {
    ZeitakttimerTimer();
    // Clears only the minimised bit, so a maximised state stays. raise and activateWindow bring
    // the window to the front.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Thintergrundbildeinstellungen::Okbutclick() {
    // Saves all settings before the window goes to the tray.
    program_.Core().SaveAllSettings();
    program_.ApplicationEvents1Minimize();
}

// ---- window events ----------------------------------------------------------------------

void Thintergrundbildeinstellungen::closeEvent(QCloseEvent* event) {
    // The program decides whether the window may close; ignore keeps it open.
    if (program_.Formclose())
        event->accept();
    else
        event->ignore();
}

// The label ticks only while someone can read it; a hidden window costs no wake-ups.
void Thintergrundbildeinstellungen::showEvent(QShowEvent* event) {
    // Filled at once, since the first tick only comes a second after start.
    ZeitakttimerTimer();
    Zeitakttimer->start();
    QWidget::showEvent(event);
}

void Thintergrundbildeinstellungen::hideEvent(QHideEvent* event) {
    Zeitakttimer->stop();
    QWidget::hideEvent(event);
}

void Thintergrundbildeinstellungen::changeEvent(QEvent* event) {
    // The base class runs first, so isActiveWindow and isMinimized below already reflect this
    // event.
    QWidget::changeEvent(event);
    // std::exchange clears the request, so only the first activation after FocusRunModes marks the
    // focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        std::exchange(markRunModesOnActivation_, false)) {
        MarkFocusAsFromTheKeyboard();
    }
    // isVisible skips state changes of a hidden window. Without a tray the window is left
    // minimised as it is.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible() &&
        program_.Services().TrayAvailable()) {
        // Hide once the window system has finished minimising.
        QTimer::singleShot(0, this, [this] { program_.ApplicationEvents1Minimize(); });
    }
}

void Thintergrundbildeinstellungen::keyPressEvent(QKeyEvent* event) {
    // Reaches the window only when the focused control did not use the key itself.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click emits clicked, so Escape runs the same guarded handler as a mouse click on Test.
        testbut->click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A focused push button gets Return or Enter, and any other focus passes the key to OK.
        // Modifiers are not checked, so Shift+Return counts as well.
        auto* focusedButton = qobject_cast<QPushButton*>(focusWidget());
        (focusedButton ? focusedButton : okbut)->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Thintergrundbildeinstellungen::contextMenuEvent(QContextMenuEvent* event) {
    // Opens the tray's menu where the right-click happened.
    program_.PopupMenu()->popup(event->globalPos());
}

bool Thintergrundbildeinstellungen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Minuten && event->type() == QEvent::FocusOut) {
        // The focus reason separates a move to another control from the window losing activation
        // or a menu opening. The exited handler reads and clears the flag.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        minutesLeftForControl_ =
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    }
    // Always passes the event on, so the edit still receives its focus loss.
    return QWidget::eventFilter(watched, event);
}
