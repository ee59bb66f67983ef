// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QValidator>

#include "widgets/ColourButton.h"
#include "widgets/Dialogs.h"
#include "widgets/FolderPathEdit.h"
#include "widgets/NumericEdit.h"
#include "widgets/RadioGroup.h"

#include "support/LocaleScope.h"
#include "support/RunEvents.h"

namespace {

QStringList ThreeItems() {
    return {"Nicht gestreckt", "Seitenverhältnis bewahren", "Desktop ausfüllen"};
}

int CheckedButton(const RadioGroup& group) {
    int found = -1;
    for (int i = 0; i < group.Count(); ++i) {
        if (group.Button(i)->isChecked()) {
            EXPECT_EQ(found, -1) << "two buttons checked";
            found = i;
        }
    }
    return found;
}

}  // namespace

TEST(RadioGroupTest, ItemIndexIsClampedToTheItems) {
    struct Case {
        int start;
        int requested;
        int expected;
    };
    const Case cases[] = {{1, -5, -1}, {1, -1, -1}, {-1, 0, 0}, {0, 2, 2}, {0, 3, 2}, {-1, 99, 2}};
    for (const Case& c : cases) {
        RadioGroup group("Strecken");
        group.setItems(ThreeItems());
        group.setItemIndex(c.start);
        group.setItemIndex(c.requested);
        EXPECT_EQ(group.itemIndex(), c.expected) << "requested " << c.requested;
        EXPECT_EQ(CheckedButton(group), c.expected) << "requested " << c.requested;
    }
}

TEST(RadioGroupTest, WithoutItemsEveryIndexIsNone) {
    RadioGroup group;
    group.setItemIndex(0);
    EXPECT_EQ(group.itemIndex(), -1);
}

TEST(RadioGroupTest, SignalsEachChangeFromCodeAndFromTheUser) {
    RadioGroup group;
    group.setItems(ThreeItems());
    QList<int> seen;
    QObject::connect(&group, &RadioGroup::itemIndexChanged, [&](int i) { seen << i; });

    group.setItemIndex(1);
    group.setItemIndex(1);  // unchanged: no signal
    group.Button(2)->click();
    group.setItemIndex(-1);

    EXPECT_EQ(seen, (QList<int>{1, 2, -1}));
    EXPECT_EQ(group.itemIndex(), -1);
    EXPECT_EQ(CheckedButton(group), -1);
}

TEST(RadioGroupTest, FewerItemsPullTheIndexToTheNewLast) {
    RadioGroup group;
    group.setItems(ThreeItems());
    group.setItemIndex(2);
    QList<int> seen;
    QObject::connect(&group, &RadioGroup::itemIndexChanged, [&](int i) { seen << i; });

    group.setItems({"eins", "zwei"});

    EXPECT_EQ(group.items(), (QStringList{"eins", "zwei"}));
    EXPECT_EQ(group.itemIndex(), 1);
    EXPECT_EQ(CheckedButton(group), 1);
    EXPECT_EQ(seen, QList<int>{1});
}

TEST(NumericEditTest, ReadsItsTextAsANumber) {
    struct Case {
        QLocale::Language language;
        QString text;
        double expected;
    };
    const Case cases[] = {
        {QLocale::English, "", 0.0},
        {QLocale::English, "2.5", 2.5},
        {QLocale::English, "-3", -3.0},
        {QLocale::English, "-", 0.0},
        {QLocale::English, ".5", 0.5},
        {QLocale::German, "2,5", 2.5},
        {QLocale::German, "2.5", 2.5},
        {QLocale::German, "1234,75", 1234.75},
        {QLocale::German, "", 0.0},
        {QLocale::German, "7,", 7.0},
        // either separator in every locale
        {QLocale::English, "0,05", 0.05},
        {QLocale::English, "1,5", 1.5},
        {QLocale::German, "0.05", 0.05},
        {QLocale::French, "0.05", 0.05},
        {QLocale::French, "0,05", 0.05},
    };
    for (const Case& c : cases) {
        LocaleScope locale{QLocale(c.language)};
        NumericEdit edit;
        edit.setText(c.text);
        EXPECT_DOUBLE_EQ(edit.value(), c.expected) << c.text.toStdString();
    }
}

TEST(NumericEditTest, ShowsTwoDecimalsInTheUsersLocale) {
    struct Case {
        QLocale::Language language;
        double value;
        QString shown;
    };
    const Case cases[] = {{QLocale::English, 2.5, "2.50"},
                          {QLocale::German, 2.5, "2,50"},
                          {QLocale::German, 1234.5, "1234,50"},
                          {QLocale::English, -0.125, "-0.13"},
                          {QLocale::English, 10, "10.00"}};
    for (const Case& c : cases) {
        LocaleScope locale{QLocale(c.language)};
        NumericEdit edit;
        edit.setValue(c.value);
        EXPECT_EQ(edit.text(), c.shown);
        EXPECT_NEAR(edit.value(), c.value, 0.0051) << "the shown text reads back";
    }
}

TEST(NumericEditTest, TakesBothSeparatorsInEveryLocale) {
    for (const QLocale::Language language : {QLocale::English, QLocale::German, QLocale::C}) {
        LocaleScope locale{QLocale(language)};
        NumericEdit edit;
        for (QString text : {"0,05", "0.05", ",5", "3."}) {
            int pos = 0;
            EXPECT_EQ(edit.validator()->validate(text, pos), QValidator::Acceptable)
                << text.toStdString() << " in " << QLocale().name().toStdString();
        }
        for (QString text : {"1,2.3", "1.2.3", "1,,2"}) {
            int pos = 0;
            EXPECT_EQ(edit.validator()->validate(text, pos), QValidator::Invalid)
                << text.toStdString() << " in " << QLocale().name().toStdString();
        }
    }
}

// Typed in another locale's form, shown in the user's own once the edit is left.
TEST(NumericEditTest, LeavingTheEditShowsTheLocalesOwnForm) {
    const struct {
        QLocale::Language language;
        QString typed, shown;
    } cases[] = {{QLocale::English, "0,05", "0.05"},
                 {QLocale::German, "0.05", "0,05"},
                 {QLocale::German, "1,5", "1,50"}};
    for (const auto& c : cases) {
        LocaleScope locale{QLocale(c.language)};
        NumericEdit edit;
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        edit.setText(c.typed);
        QApplication::sendEvent(&edit, &focusOut);
        EXPECT_EQ(edit.text(), c.shown) << c.typed.toStdString();
    }
}

TEST(NumericEditTest, AcceptsOnlyNumberCharacters) {
    LocaleScope locale{QLocale(QLocale::German)};
    NumericEdit edit;
    const auto verdict = [&](QString text) {
        int pos = 0;
        return edit.validator()->validate(text, pos);
    };
    EXPECT_EQ(verdict("-12,5"), QValidator::Acceptable);
    EXPECT_EQ(verdict(""), QValidator::Acceptable);
    EXPECT_EQ(verdict("12.5"), QValidator::Acceptable);
    EXPECT_EQ(verdict("1,2,3"), QValidator::Invalid);
    EXPECT_EQ(verdict("1e5"), QValidator::Invalid);
    EXPECT_EQ(verdict("abc"), QValidator::Invalid);
    EXPECT_EQ(verdict("5-"), QValidator::Invalid);
    EXPECT_EQ(verdict("-"), QValidator::Acceptable);
    EXPECT_EQ(verdict("3,"), QValidator::Acceptable);
    EXPECT_EQ(verdict("--3"), QValidator::Invalid);
    EXPECT_EQ(verdict(",5"), QValidator::Acceptable);
    EXPECT_EQ(verdict("1.2,3"), QValidator::Invalid);
    EXPECT_EQ(verdict(QString::fromUtf8("\u0663")), QValidator::Invalid);  // Arabic-Indic three
}

TEST(NumericEditTest, LosingTheFocusShowsTwoDecimalsAndSignals) {
    LocaleScope locale{QLocale(QLocale::English)};
    NumericEdit edit;
    QStringList textsAtExit;
    QObject::connect(&edit, &NumericEdit::exited, [&] { textsAtExit << edit.text(); });
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);

    edit.setText("2.5");
    QApplication::sendEvent(&edit, &focusOut);
    edit.setText("");
    QApplication::sendEvent(&edit, &focusOut);

    EXPECT_EQ(textsAtExit, (QStringList{"2.50", "0.00"}));
}

TEST(FolderPathEditTest, BrowseStartsAtThePathAndTakesTheChoice) {
    FolderPathEdit edit;
    edit.setPath("/start/");
    struct FolderAnswers : Dialogs {
        QStringList starts;
        QString answer = "/chosen/folder";
        QString ChooseFolder(QWidget*, const QString& start) override {
            starts << start;
            return answer;
        }
    } dialogs;
    SetDialogsForTesting(&dialogs);
    QStringList& starts = dialogs.starts;
    QString& answer = dialogs.answer;
    QStringList changes;
    QObject::connect(&edit, &FolderPathEdit::pathChanged, [&](const QString& p) { changes << p; });

    edit.BrowseButton()->click();
    answer.clear();  // the user cancels
    edit.BrowseButton()->click();

    EXPECT_EQ(starts, (QStringList{"/start/", "/chosen/folder"}));
    EXPECT_EQ(edit.path(), "/chosen/folder");
    EXPECT_EQ(changes, QStringList{"/chosen/folder"});
    SetDialogsForTesting(nullptr);
}

TEST(FolderPathEditTest, DisablingDisablesEditAndButton) {
    FolderPathEdit edit;
    edit.setEnabled(false);
    EXPECT_FALSE(edit.LineEdit()->isEnabled());
    EXPECT_FALSE(edit.BrowseButton()->isEnabled());
    EXPECT_NE(edit.LineEdit()->palette().color(QPalette::Disabled, QPalette::Text),
              edit.LineEdit()->palette().color(QPalette::Active, QPalette::Text))
        << "the disabled edit is drawn in another colour";
    edit.setEnabled(true);
    EXPECT_TRUE(edit.BrowseButton()->isEnabled());
}

TEST(FolderPathEditTest, CompletesFoldersOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("bilder"));
    QFile file(dir.filePath("bilderliste.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    FolderPathEdit edit;
    for (QChar typed : dir.filePath("bild")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed));
        QApplication::sendEvent(edit.LineEdit(), &key);
    }
    QCompleter* completer = edit.LineEdit()->completer();
    ASSERT_NE(completer, nullptr);
    EXPECT_EQ(completer->completionPrefix(), dir.filePath("bild"));
    // The folder is listed in the background: wait for it.
    testsupport::RunEventsUntil([&] { return completer->completionCount() > 0; }, 10000);
    QStringList found;
    for (int i = 0; completer->setCurrentRow(i); ++i) found << completer->currentCompletion();
    EXPECT_EQ(found, QStringList{dir.filePath("bilder")});
}

TEST(ColourButtonTest, ShowsItsColourAndSignalsChanges) {
    ColourButton button;
    EXPECT_EQ(button.colour(), QColor(Qt::black));
    QList<QColor> seen;
    QObject::connect(&button, &ColourButton::colourChanged, [&](const QColor& c) { seen << c; });

    button.setColour(QColor(200, 10, 30, 100));
    button.setColour(QColor(200, 10, 30));  // same opaque colour: no signal
    button.setColour(QColor());             // invalid: ignored

    EXPECT_EQ(button.colour(), QColor(200, 10, 30));
    EXPECT_EQ(seen, QList<QColor>{QColor(200, 10, 30)});
    button.resize(80, 30);
    const QImage shot = button.grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(200, 10, 30));
}
