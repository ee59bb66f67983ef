// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "WindowFixture.h"
#include "widgets/FolderPathEdit.h"
#include "widgets/HintText.h"
#include "widgets/Mnemonic.h"
#include "widgets/RadioGroup.h"

namespace {

class WindowLayout : public WindowFixture {};

struct ControlSpec {
    const char* name;
    QRect geometry;
    QString caption;  // text of buttons, check boxes and labels; title of radio groups
    int tab;          // -1: not in the tab order
};

const ControlSpec kControls[] = {
    {"strecken", {7, 7, 167, 84}, "Strecken", 0},
    {"Optionen", {176, 7, 186, 113}, "Optionen", 6},
    {"usedateiliste", {7, 104, 129, 14}, "Verzeichnisliste nutzen", 1},
    {"bildoptionen", {176, 124, 186, 120}, "Anordnung", 7},
    {"Quietmode", {7, 132, 129, 14}, "Quet Mode", 2},
    {"Sequentiell", {7, 160, 129, 14}, "Sequentiell", 3},
    {"Sortieren", {7, 186, 129, 14}, "Liste sortieren", 4},
    {"Label2", {7, 204, 133, 13}, "Hintergrundwechsel (min)", -1},
    {"Minuten", {7, 223, 75, 21}, "", 5},
    {"Label1", {7, 263, 169, 13}, "Bilder sind in diesem Verzeichnis:", -1},
    {"verzeichnis", {6, 280, 343, 20}, "", 9},
    {"filter", {7, 332, 343, 21}, "*.jpg;*.jpeg;*.png", 10},
    {"EigenesBildJeBildschirm", {7, 248, 355, 14}, "Jeder Bildschirm ein eigenes Bild", 8},
    {"Button4", {8, 368, 70, 30}, "&Beenden", 11},
    {"Button3", {96, 368, 64, 30}, "&Info", 12},
    {"testbut", {180, 368, 80, 30}, "Test", 13},
    {"hintergrundbut", {276, 368, 80, 30}, "", 14},
    {"okbut", {9, 408, 70, 30}, "OK", 15},
    {"Button2", {96, 408, 64, 30}, "Hilfe", 16},
    {"rescanbut", {180, 408, 80, 30}, "&Rescan", 17},
    {"Button1", {275, 408, 80, 30}, "Autostart", 18},
};

// The caption as the form gives it: where the form marks no access key, the letter marked
// for one is no difference.
QString AsTheFormGivesIt(const QString& shown, const QString& form) {
    return form.contains(u'&') ? shown : WithoutMnemonic(shown);
}

QString Caption(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    return {};
}

TEST_F(WindowLayout, ControlsStandWhereAndAsTheFormPlacesThem) {
    Start();
    EXPECT_EQ(Window().windowTitle(), "Einstellungen Motivkarussell");
    EXPECT_EQ(Window().objectName(), "hintergrundbildeinstellungen");
    EXPECT_EQ(Window().minimumSize(), QSize(372, 504));
    EXPECT_EQ(Window().maximumSize(), QSize(372, 504));
    for (const ControlSpec& spec : kControls) {
        SCOPED_TRACE(spec.name);
        QWidget* control = Find<QWidget>(spec.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->pos(), spec.geometry.topLeft());
        EXPECT_EQ(control->height(), spec.geometry.height());
        // Check boxes may grow to the right to show their whole caption.
        const int width = control->width();
        if (qobject_cast<QCheckBox*>(control)) {
            EXPECT_GE(width, spec.geometry.width());
        } else {
            EXPECT_EQ(width, spec.geometry.width());
        }
        if (!qobject_cast<FolderPathEdit*>(control) && spec.name != QString("Minuten")) {
            EXPECT_EQ(AsTheFormGivesIt(Caption(control), spec.caption), spec.caption);
        }
    }
    EXPECT_EQ(WithoutMnemonic(Find<QLabel>("filterLabel")->text()),
              "Filtertext (mehrere Einträge mit \";\" trennen).");
    EXPECT_EQ(Find<RadioGroup>("strecken")->items(),
              QStringList({"Nicht gestreckt", "Seitenverhältnis bewahren", "Desktop ausfüllen"}));
    EXPECT_EQ(Find<RadioGroup>("Optionen")->items(),
              QStringList({"Wallpaper manuell wechseln", "Beim Start wechseln",
                           "Start wechseln, dann beenden", "Alle xx Minuten wechseln"}));
    EXPECT_EQ(Find<RadioGroup>("bildoptionen")->items(),
              QStringList({"Linksbündig", "Rechtsbündig", "Zentriert", "Kacheln"}));
}

TEST_F(WindowLayout, TabWalksTheControlsInTheirTabOrder) {
    Start();
    std::vector<QWidget*> byTab(19, nullptr);
    for (const ControlSpec& spec : kControls) {
        if (spec.tab >= 0) byTab[static_cast<size_t>(spec.tab)] = Find<QWidget>(spec.name);
    }
    // The focus chain may hold inner widgets (the path edit's line edit) between two
    // controls; the controls themselves must come in tab order.
    const auto owner = [&](QWidget* widget) -> QWidget* {
        for (QWidget* control : byTab) {
            if (control == widget || control->isAncestorOf(widget)) return control;
        }
        return nullptr;
    };
    std::vector<QWidget*> walked;
    QWidget* widget = byTab.front();
    for (int step = 0; step < 200 && walked.size() < byTab.size(); ++step) {
        QWidget* control = owner(widget);
        if (control && (walked.empty() || walked.back() != control)) walked.push_back(control);
        widget = widget->nextInFocusChain();
    }
    const auto names = [](const std::vector<QWidget*>& widgets) {
        QStringList list;
        for (QWidget* widget : widgets) list << widget->objectName();
        return list;
    };
    EXPECT_EQ(names(walked), names(byTab));
}

// Tab as the user presses it on the focused control; returns the control it reaches.
QWidget* PressTab(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab,
                    modifiers);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    return QApplication::focusWidget();
}

// Tab and Shift+Tab enter an option group at its chosen item, and the browse button
// follows the folder's field.
TEST_F(WindowLayout, TabEntersAGroupAtItsChosenItemAndReachesTheBrowseButton) {
    Start();
    Window().show();
    QApplication::setActiveWindow(&Window());
    auto* runMode = Find<RadioGroup>("Optionen");
    auto* alignment = Find<RadioGroup>("bildoptionen");
    auto* folder = Find<FolderPathEdit>("verzeichnis");
    runMode->setItemIndex(3);  // minutes and folder enabled
    alignment->setItemIndex(3);
    Find<QWidget>("Minuten")->setFocus();
    EXPECT_EQ(PressTab(), runMode->Button(3));
    auto* eachMonitor = Find<QWidget>("EigenesBildJeBildschirm");
    EXPECT_EQ(PressTab(), alignment->Button(3));
    EXPECT_EQ(PressTab(), eachMonitor);
    EXPECT_EQ(PressTab(), folder->LineEdit());
    EXPECT_EQ(PressTab(), folder->BrowseButton());
    EXPECT_EQ(folder->BrowseButton()->accessibleName(), "Verzeichnis auswählen");
    folder->LineEdit()->setFocus();
    EXPECT_EQ(PressTab(Qt::ShiftModifier), eachMonitor);
    EXPECT_EQ(PressTab(Qt::ShiftModifier), alignment->Button(3));
    // The arrow keys choose within the group, and Tab then enters at the new choice.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(alignment->Button(3), &up);
    const int chosen = alignment->itemIndex();
    EXPECT_EQ(chosen, 2);
    Find<QWidget>("Minuten")->setFocus();
    PressTab();
    EXPECT_EQ(PressTab(), alignment->Button(chosen));
}

TEST_F(WindowLayout, HintsShowTitleAndBodyAsBalloons) {
    Start();
    EXPECT_EQ(
        Find<QWidget>("Quietmode")->toolTip(),
        BalloonTooltip("Quiet Mode| Gibt beim Bilderwechsel keine Infos in der Taskleiste aus"));
    EXPECT_EQ(Find<QWidget>("Minuten")->toolTip(),
              BalloonTooltip("Wechselzeit|Wechsel alle nn Minuten. Nur relevant wenn bei Optionen  "
                             "\"Alle xxx Minuten wechseln\" angegeben ist"));
    EXPECT_EQ(Find<QWidget>("verzeichnis")->toolTip(),
              BalloonTooltip("Verzeichnis in dem die Bilder abgelegt sind"));
    for (const char* label : {"Label1", "Label2", "Label3"})
        EXPECT_TRUE(Find<QWidget>(label)->toolTip().isEmpty()) << label;
    // Screen readers get the body without markup.
    EXPECT_EQ(Find<QWidget>("Quietmode")->accessibleDescription(),
              "Gibt beim Bilderwechsel keine Infos in der Taskleiste aus");
    EXPECT_EQ(Find<QWidget>("verzeichnis")->accessibleDescription(),
              "Verzeichnis in dem die Bilder abgelegt sind");
}

TEST(BalloonTooltip, SplitsAtTheFirstBarAndEscapesMarkup) {
    EXPECT_EQ(BalloonTooltip("Titel"), "<b>Titel</b>");
    EXPECT_EQ(BalloonTooltip("A|b|c <x>"),
              "<b>A</b><br><span style=\"white-space:pre-wrap\">b|c &lt;x&gt;</span>");
    EXPECT_EQ(BalloonTooltip("Q| body"),
              "<b>Q</b><br><span style=\"white-space:pre-wrap\"> body</span>");
}

TEST_F(WindowLayout, PopupMenuHoldsTheTenItemsInOrderWithPictures) {
    Start();
    const std::vector<std::pair<QString, QString>> expected = {
        {"Menzeigen2", "&Menü zeigen"},
        {"letztesbild1", "&Info über das letzte Bild"},
        {"DateinamedesletztenBildesindieZwischenablage1",
         "&Dateiname des letzten Bildes in die Zwischenablage"},
        {"Menzeigen1", "&Test / Bild wechseln"},
        {"RscanBildervzeichnis1", "&Rscan Bildervzeichnis"},
        {"Hintergrundfarbesetzen1", "&Hintergrundfarbe setzen"},
        {"VerknpfungInsAutostartmen1", "&Verknüpfung Ins Autostartmenü "},
        {"Hilfe1", "&Hilfe"},
        {"Info2", "&Info"},
        {"Beenden2", "&Beenden"},
    };
    // The group for the picture shown, with its separators, sits among them (PictureItems).
    QList<QAction*> actions = Program().PopupMenu()->actions();
    actions.removeIf([](const QAction* action) {
        return action->isSeparator() || QStringList{"VorigesBild1", "WechselAnhalten1",
                                                    "BildImOrdnerZeigen1", "BildInDenPapierkorb1"}
                                            .contains(action->objectName());
    });
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const QAction* action = actions[static_cast<qsizetype>(i)];
        EXPECT_EQ(action->objectName(), expected[i].first);
        EXPECT_EQ(action->text(), expected[i].second);
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        EXPECT_FALSE(action->isSeparator());
    }
    for (const char* button :
         {"okbut", "testbut", "rescanbut", "Button1", "Button2", "Button3", "Button4"})
        EXPECT_FALSE(Find<QPushButton>(button)->icon().isNull()) << button;
}

}  // namespace
