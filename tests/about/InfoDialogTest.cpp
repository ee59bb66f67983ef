// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "AboutFixture.h"
#include "HttpTestServer.h"
#include "about/Info.h"
#include "about/InfoTexts.h"
#include "about/UpdateCheck.h"

namespace {

const QString kBits =
    sizeof(void*) == 8 ? QStringLiteral(" (64 Bit)") : QStringLiteral(" (32 Bit)");

template <typename T = QWidget>
T* Control(QWidget& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QString Caption(QWidget& dialog, const char* name) {
    QWidget* widget = Control(dialog, name);
    if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    return QString();
}

using InfoDialogTest = AboutTest;

TEST_F(InfoDialogTest, ControlsSitWhereDesignedWithTheirCaptionsAndGermanHints) {
    struct Expected {
        const char* name;
        QRect geometry;  // labels size themselves: only their position counts
        const char* caption;
        const char* hint;
    };
    const Expected controls[] = {
        {"versionlabel", QRect(29, 7, 0, 0), "version",
         "Version|Geben Sie diese Informationen bei Kontaktaufnahme an"},
        {"datumlabel", QRect(29, 28, 0, 0), "Datum", "Erstelldatum|Speicherdatum dieser Version"},
        {"copyrightlabel", QRect(29, 47, 0, 0), nullptr,
         "Urheber|Der Programmierer dieses Programmes"},
        {"homepagelabel", QRect(29, 68, 0, 0), "Homepage",
         "Homepage|Die Homepage mit interessanten Themen"},
        {"okbut", QRect(5, 93, 56, 27), "&OK", "Ok|Schließt diesen Dialog"},
        {"getnewversion", QRect(72, 93, 91, 27), "&Neue Version",
         "Download|Holt eine neue Version dieses Programmes über das Internet"},
        {"homepagebut", QRect(171, 93, 83, 27), "&Homepage",
         "Homepage|Ruft den Webbrowser mit der Homepage des Autors auf"},
        {"emailbut", QRect(266, 93, 67, 27), "&Mail",
         "E-Mail|Startet ihr Mailprogramm zum schreiben einer Mail an den Autor"},
        {"SpendenButton", QRect(346, 93, 75, 27), "Spenden", nullptr},
    };
    Tinfodialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("InfoDialog"));
    EXPECT_EQ(dialog.minimumSize(), QSize(434, 143));
    EXPECT_EQ(dialog.maximumSize(), QSize(434, 143));
    for (const Expected& c : controls) {
        QWidget* widget = Control(dialog, c.name);
        ASSERT_NE(widget, nullptr);
        if (c.geometry.width() > 0) {
            EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        } else {
            EXPECT_EQ(widget->pos(), c.geometry.topLeft()) << c.name;
        }
        if (c.caption) {
            EXPECT_EQ(Caption(dialog, c.name), QString::fromUtf8(c.caption)) << c.name;
        }
        EXPECT_EQ(widget->property("hint").toString(),
                  c.hint ? QString::fromUtf8(c.hint) : QString())
            << c.name;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_FALSE(button->icon().isNull()) << c.name;
        }
    }
    EXPECT_FALSE(Caption(dialog, "copyrightlabel").isEmpty());

    auto* status = Control<QStatusBar>(dialog, "StatusBar");
    EXPECT_EQ(status->geometry(), QRect(0, 124, 434, 19));
    EXPECT_EQ(status->property("hint").toString(),
              QStringLiteral("Status|Fortschritt des Downloads"));

    // The buttons in tab order, OK first and the default.
    QStringList tabOrder;
    QWidget* widget = Control(dialog, "okbut");
    do {
        if (qobject_cast<QPushButton*>(widget)) tabOrder << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != Control(dialog, "okbut"));
    EXPECT_EQ(tabOrder,
              QStringList({"okbut", "getnewversion", "homepagebut", "emailbut", "SpendenButton"}));
    EXPECT_TRUE(Control<QPushButton>(dialog, "okbut")->isDefault());

    dialog.show();
    EXPECT_FALSE(Control(dialog, "getnewversion")->isVisible());
    EXPECT_TRUE(Control(dialog, "SpendenButton")->isVisible());
    EXPECT_EQ(dialog.focusWidget(), Control(dialog, "okbut"));
}

TEST_F(InfoDialogTest, LanguageOfTheUserPicksCaptionsAndTexts) {
    struct Case {
        const char* locale;
        QStringList captions;  // getnewversion, homepagebut, emailbut, SpendenButton, okbut
        const char* title;
        const char* connectError;
    };
    const QStringList german = {"&Neue Version", "&Homepage", "&Mail", "Spenden", "&OK"};
    const QStringList english = {"&Get new Version", "&Homepage", "&Email", "&Donate", "&OK"};
    const Case cases[] = {
        {"de_DE.UTF-8", german, "Info über Motivkarussell",
         "Problem beim Verbinden mit dem Server"},
        {"de_CH.UTF-8", german, "Info über Motivkarussell",
         "Problem beim Verbinden mit dem Server"},
        {"de_AT.UTF-8", german, "Info über Motivkarussell",
         "Problem beim Verbinden mit dem Server"},
        {"en_US.UTF-8", english, "Info about Motivkarussell", "Error when connecting the server!"},
        {"fr_FR.UTF-8", english, "Info about Motivkarussell", "Error when connecting the server!"},
    };
    for (const Case& c : cases) {
        ResetInfoTextsForTesting();
        UseLanguage(c.locale);
        Tinfodialog dialog(nullptr);
        dialog.show();
        const QStringList captions = {Caption(dialog, "getnewversion"),
                                      Caption(dialog, "homepagebut"), Caption(dialog, "emailbut"),
                                      Caption(dialog, "SpendenButton"), Caption(dialog, "okbut")};
        EXPECT_EQ(captions, c.captions) << c.locale;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title)) << c.locale;
        EXPECT_EQ(CurrentInfoTexts().ConnectErrorText, QString::fromUtf8(c.connectError))
            << c.locale;
        // Hints stay German.
        EXPECT_EQ(Control(dialog, "okbut")->property("hint").toString(),
                  QStringLiteral("Ok|Schließt diesen Dialog"));
    }
}

TEST_F(InfoDialogTest, EnglishTextsStayOnceSwitchedWhileCaptionsFollowEachDialog) {
    UseLanguage("en_GB.UTF-8");
    { Tinfodialog english(nullptr); }
    UseLanguage("de_DE.UTF-8");
    Tinfodialog german(nullptr);
    german.show();
    EXPECT_EQ(Caption(german, "emailbut"), QStringLiteral("&Mail"));
    EXPECT_EQ(german.windowTitle(), QStringLiteral("Info about Motivkarussell"));
    EXPECT_EQ(CurrentInfoTexts().DateCaption, QStringLiteral("from : "));
}

TEST_F(InfoDialogTest, VersionLabelShowsTheVersionAtEveryShowing) {
    struct Case {
        std::optional<std::optional<FixedFileVersion>> resource;  // outer empty: no resource
        QString label;
    };
    const Case cases[] = {
        {std::optional<FixedFileVersion>(FixedFileVersion{2, 7, 0, 5}),
         QStringLiteral("Version : 2.7.0 Build: 5") + kBits},
        {std::optional<FixedFileVersion>(), QStringLiteral("Version : 1.0.0 Build: 0") + kBits},
        {std::nullopt, QStringLiteral("Version : ") + kBits},
    };
    Tinfodialog dialog(nullptr);
    dialog.show();
    EXPECT_EQ(Caption(dialog, "versionlabel"),
              QStringLiteral("Version : " MK_VERSION_TEXT) + kBits);
    for (const Case& c : cases) {
        dialog.hide();
        if (c.resource) {
            VersionResource resource = CompiledVersionResource();
            resource.FileVersion = *c.resource;
            SetVersionResourceForTesting(resource);
        } else {
            SetVersionResourceForTesting(std::nullopt);
        }
        dialog.Version.clear();
        dialog.show();
        EXPECT_EQ(Caption(dialog, "versionlabel"), c.label);
    }
}

TEST_F(InfoDialogTest, ZipnameIsTheProgramFileNameInLowerCaseWithZipExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/Tools/MotivKarussell.EXE", "motivkarussell.zip"},
        {"/opt/Tools/Mk.Tar.Bin", "mk.tar.zip"},
        {"/opt/Prog.Dir/MotivKarussell", "motivkarussell.zip"},
    };
    for (const auto& [program, zipname] : cases) {
        SetProgramFileForTesting(QString::fromLatin1(program));
        Tinfodialog dialog(nullptr);
        EXPECT_EQ(dialog.Zipname.toStdString(), zipname) << program;
    }
}

TEST_F(InfoDialogTest, DateLabelShowsTheModificationTimeOfTheProgramBehindALink) {
    struct Case {
        const char* locale;
        QDateTime stamp;
        const char* label;
    };
    const QDate day(2021, 3, 4);
    const Case cases[] = {
        {"de_DE.UTF-8", QDateTime(day, QTime(5, 6, 7)), "vom 04.03.21 05:06:07"},
        {"de_DE.UTF-8", QDateTime(day, QTime(0, 0)), "vom 04.03.21"},
        {"de_DE.UTF-8", QDateTime(day, QTime(0, 0, 1)), "vom 04.03.21 00:00:01"},
        {"en_US.UTF-8", QDateTime(day, QTime(17, 6, 7)), "from : 3/4/21 5:06:07 PM"},
        {"en_US.UTF-8", QDateTime(day, QTime(0, 0)), "from : 3/4/21"},
    };
    const QString link = temp.filePath(QStringLiteral("prog/started-through-link"));
    ASSERT_TRUE(QFile::link(programFile, link));
    SetProgramFileForTesting(link);
    for (const Case& c : cases) {
        ResetInfoTextsForTesting();
        UseLanguage(c.locale);
        QFile program(programFile);
        ASSERT_TRUE(program.open(QIODevice::ReadWrite));
        ASSERT_TRUE(program.setFileTime(c.stamp, QFileDevice::FileModificationTime));
        program.close();
        Tinfodialog dialog(nullptr);
        dialog.show();
        EXPECT_EQ(Caption(dialog, "datumlabel").toStdString(), c.label);
    }
}

TEST_F(InfoDialogTest, LinkButtonsOpenHomepageMailAndDonationPage) {
    prompts.openSucceeds = false;  // a failure is not reported
    Tinfodialog dialog(nullptr);
    dialog.show();
    EXPECT_TRUE(dialog.Homepage.startsWith(QStringLiteral("http://")));
    EXPECT_FALSE(dialog.Homepage.endsWith(QLatin1Char('/')));
    EXPECT_EQ(Caption(dialog, "homepagelabel"), QStringLiteral("Homepage: ") + dialog.Homepage);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\"[^\"]+\" <[^<>@ ]+@[^<>@ ]+>$"))
                    .match(dialog.Mailadresse)
                    .hasMatch())
        << dialog.Mailadresse.toStdString();

    for (const char* button : {"homepagebut", "emailbut", "SpendenButton"})
        QTest::mouseClick(Control(dialog, button), Qt::LeftButton);
    ASSERT_EQ(prompts.opened.size(), 3);
    EXPECT_EQ(prompts.opened[0], QUrl(dialog.Homepage));
    EXPECT_EQ(prompts.opened[1], QUrl(QStringLiteral("mailto:") + dialog.Mailadresse));
    EXPECT_EQ(prompts.opened[1].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(prompts.opened[2].scheme(), QStringLiteral("https"));
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(InfoDialogTest, KeysReachTheVisibleButtonsButNeverTheUpdateCommand) {
    HttpTestServer server;
    SetUpdateTransferSettingsForTesting(UpdateTransferSettings{
        .DownloadFolder = server.Url("/download/"),
        .InactivityTimeoutMs = 2000,
        .MaxVersionFileBytes = 1000,
        .MaxArchiveBytes = 1000,
    });
    for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8"}) {
        ResetInfoTextsForTesting();
        UseLanguage(locale);
        prompts.opened.clear();
        Tinfodialog dialog(nullptr);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

        QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
        QTest::keyClick(&dialog, Qt::Key_G, Qt::AltModifier);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible()) << locale;
        // A button's access key clicks it a moment later; the earlier keys had their turn.
        QTest::keyClick(&dialog, Qt::Key_H, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.opened.isEmpty(); })) << locale;
        EXPECT_EQ(prompts.opened, QList<QUrl>({QUrl(dialog.Homepage)})) << locale;
        EXPECT_TRUE(server.Requests().isEmpty()) << locale;
        EXPECT_TRUE(prompts.messages.isEmpty()) << locale;

        QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); })) << locale;
        EXPECT_FALSE(dialog.isVisible()) << locale;
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << locale;
    }
}

TEST_F(InfoDialogTest, ExecuteShowsAModalDialogOwnedByTheWindowAndFreesIt) {
    QWidget owner;
    owner.show();
    QPointer<Tinfodialog> seen;
    bool modal = false;
    QTimer::singleShot(0, &owner, [&] {
        seen = owner.findChild<Tinfodialog*>();
        if (!seen) return;
        modal = seen->isModal() && seen->isVisible() && QApplication::activeModalWidget() == seen;
        QTest::mouseClick(seen->findChild<QPushButton*>(QStringLiteral("okbut")), Qt::LeftButton);
    });
    Tinfodialog::Execute(&owner);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(seen.isNull());
    EXPECT_TRUE(owner.findChildren<Tinfodialog*>().isEmpty());
}

}  // namespace
