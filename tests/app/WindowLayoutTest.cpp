// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "WindowFixture.h"
#include "widgets/FolderPathEdit.h"
#include "widgets/HintText.h"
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
    {"strecken", {7, 7, 170, 84}, "Strecken", 3},
    {"Optionen", {172, 7, 184, 113}, "Optionen", 7},
    {"usedateiliste", {7, 104, 129, 14}, "Verzeichnisliste nutzen", 5},
    {"bildoptionen", {172, 124, 183, 120}, "Anordnung", 0},
    {"Quietmode", {7, 132, 129, 14}, "Quet Mode", 15},
    {"Sequentiell", {7, 160, 129, 14}, "Sequentiell", 16},
    {"Sortieren", {7, 186, 129, 14}, "Liste sortieren", 17},
    {"Label2", {7, 204, 133, 13}, "Hintergrundwechsel (min)", -1},
    {"Minuten", {7, 223, 75, 21}, "", 13},
    {"Label1", {7, 263, 169, 13}, "Bilder sind in diesem Verzeichnis:", -1},
    {"verzeichnis", {6, 280, 343, 20}, "", 8},
    {"filter", {7, 332, 343, 21}, "*.jpg;*.jpeg;*.png", 9},
    {"Button4", {8, 368, 70, 30}, "&Beenden", 14},
    {"Button3", {96, 368, 64, 30}, "&Info", 12},
    {"testbut", {180, 368, 80, 30}, "Test", 4},
    {"hintergrundbut", {276, 368, 80, 30}, "", 2},
    {"okbut", {9, 408, 70, 30}, "OK", 1},
    {"Button2", {96, 408, 64, 30}, "Hilfe", 11},
    {"rescanbut", {180, 408, 80, 30}, "&Rescan", 6},
    {"Button1", {275, 408, 80, 30}, "Autostart", 10},
    {"EigenesBildJeBildschirm", {172, 248, 184, 14}, "Jeder Bildschirm ein eigenes Bild", 18},
};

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
            EXPECT_EQ(Caption(control), spec.caption);
        }
    }
    EXPECT_EQ(Find<QLabel>("filterLabel")->text(),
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
    const QList<QAction*> actions = Program().PopupMenu()->actions();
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
