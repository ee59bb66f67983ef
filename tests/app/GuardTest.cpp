// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/ErrorNotifications.h"
#include "app/Guard.h"
#include "support/QtPrinting.h"
#include "support/RunEvents.h"

namespace {

// Timed changes go on while an error box is open; a picture that fails at every tick
// must not stack a new box on the open one.
TEST(Guard, WhileAnErrorBoxIsOpenLaterErrorsDoNotOpenAnother) {
    struct Boxes : Dialogs {
        std::vector<QString> texts;
        bool Message(QWidget*, MessageKind, const QString& text) override {
            texts.push_back(text);
            if (texts.size() == 1) {  // a tick comes while the first box is open
                EXPECT_FALSE(RunGuarded(nullptr, [] { throw std::runtime_error("second"); }));
                ShowMessageBox(nullptr, MessageKind::Information, "information");
            }
            return true;
        }
    } boxes;
    SetDialogsForTesting(&boxes);
    EXPECT_FALSE(RunGuarded(nullptr, [] { throw std::runtime_error("first"); }));
    EXPECT_FALSE(RunGuarded(nullptr, [] { throw 42; }));  // the first box was closed
    EXPECT_TRUE(RunGuarded(nullptr, [] {}));
    SetDialogsForTesting(nullptr);
    EXPECT_EQ(boxes.texts, (std::vector<QString>{"first", "information", "Unbekannter Fehler"}));
}

// On the real clock: the first error at once, the rest held back to one per gap, counted.
TEST(ErrorNotifications, FirstAtOnceThenOnePerGapCountingTheOthers) {
    QStringList sent;
    ErrorNotifications notifications([&sent](const QString& text) { sent << text; }, 300);
    for (const char* text : {"a", "b", "c", "d"}) notifications.Report(text);
    EXPECT_EQ(sent, QStringList({"a"}));
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return sent.size() == 2; }, 10000));
    EXPECT_EQ(sent[1], "d\n(und 2 weitere Fehler)");
    notifications.Report("e");  // within the gap the last notification opened
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return sent.size() == 3; }, 10000));
    EXPECT_EQ(sent[2], "e");
    testsupport::RunEventsFor(700);  // two quiet gaps: nothing more to say
    EXPECT_EQ(sent.size(), 3);
    notifications.Report("f");
    EXPECT_EQ(sent.last(), "f");
}

}  // namespace
