// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "widgets/Dialogs.h"

namespace {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// The real message box, answered with the given button as soon as it is open.
bool AnswerRealMessage(MessageKind kind, const QString& text, QMessageBox::StandardButton answer,
                       SeenBox& seen) {
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else
            box->close();  // no hanging test; the buttons seen tell what went wrong
    });
    driver.start();
    return CurrentDialogs().Message(nullptr, kind, text);
}

class RealMessageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedName_ = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName("Karussell");
    }
    void TearDown() override { QGuiApplication::setApplicationDisplayName(savedName_); }

  private:
    QString savedName_;
};

TEST_F(RealMessageTest, ConfirmationAsksYesOrNoAndBreaksLinesAtCarriageReturns) {
    SeenBox seen;
    EXPECT_TRUE(AnswerRealMessage(MessageKind::Confirmation, "Version 2,70\rAktualisieren?",
                                  QMessageBox::Yes, seen));
    EXPECT_EQ(seen.title, "Karussell");
    EXPECT_EQ(seen.text, "Version 2,70\nAktualisieren?");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);

    EXPECT_FALSE(AnswerRealMessage(MessageKind::Confirmation, "again?", QMessageBox::No, seen));
    EXPECT_EQ(seen.text, "again?");
}

TEST_F(RealMessageTest, ErrorAndInformationHaveOnlyOk) {
    SeenBox seen;
    EXPECT_TRUE(AnswerRealMessage(MessageKind::Error, "kaputt", QMessageBox::Ok, seen));
    EXPECT_EQ(seen.title, "Karussell");
    EXPECT_EQ(seen.text, "kaputt");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    EXPECT_TRUE(AnswerRealMessage(MessageKind::Information, "erledigt", QMessageBox::Ok, seen));
    EXPECT_EQ(seen.text, "erledigt");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

}  // namespace
