#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/Guard.h"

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

}  // namespace
