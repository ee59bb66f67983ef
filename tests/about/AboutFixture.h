// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <array>
#include <optional>

#include "about/InfoTexts.h"
#include "about/UpdateCheck.h"
#include "version/VersionInfo.h"
#include "widgets/Dialogs.h"

// Answers the dialog's message boxes, save dialog and URL openings, and records them.
struct FakePrompts : Dialogs {
    struct Shown {
        MessageKind kind;
        QString text;
    };
    QList<Shown> messages;
    bool answerYes = false;
    QList<bool> answers;                           // to the confirmations in turn, before answerYes
    std::optional<SaveDialogRequest> saveRequest;  // the last one
    int saveDialogs = 0;
    QString saveAs;           // empty: the user cancels
    QStringList saveAnswers;  // chosen in the save dialogs in turn, before saveAs
    bool realSaveDialog = false;
    QList<QUrl> opened;
    bool openSucceeds = true;

    bool Message(QWidget*, MessageKind kind, const QString& text) override {
        messages << Shown{kind, text};
        if (kind != MessageKind::Confirmation) return true;
        return answers.isEmpty() ? answerYes : answers.takeFirst();
    }
    QString SaveFileName(QWidget* parent, const SaveDialogRequest& request) override {
        if (realSaveDialog) return Dialogs::SaveFileName(parent, request);
        saveRequest = request;
        ++saveDialogs;
        return saveAnswers.isEmpty() ? saveAs : saveAnswers.takeFirst();
    }
    bool OpenUrl(const QUrl& url) override {
        opened << url;
        return openSucceeds;
    }
};

// A program file in a temporary folder, a chosen user language and locale, and the
// dialogs replaced by FakePrompts; everything global is put back afterwards.
class AboutTest : public ::testing::Test {
  protected:
    static constexpr std::array<const char*, 3> kLocaleVariables = {"LC_ALL", "LC_MESSAGES",
                                                                    "LANG"};

    void SetUp() override {
        for (size_t i = 0; i < kLocaleVariables.size(); ++i)
            savedEnvironment[i] = qEnvironmentVariableIsSet(kLocaleVariables[i])
                                      ? std::optional(qgetenv(kLocaleVariables[i]))
                                      : std::nullopt;
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("prog")));
        programFile = temp.filePath(QStringLiteral("prog/motivkarussell"));
        QFile program(programFile);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("program");
        program.close();
        SetProgramFileForTesting(programFile);
        SetDialogsForTesting(&prompts);
        ResetInfoTextsForTesting();
        UseLanguage("de_DE.UTF-8");
    }

    void TearDown() override {
        SetDialogsForTesting(nullptr);
        SetProgramFileForTesting(std::nullopt);
        SetUpdateTransferSettingsForTesting(std::nullopt);
        ResetVersionResourceForTesting();
        ResetInfoTextsForTesting();
        QLocale::setDefault(QLocale::c());
        for (size_t i = 0; i < kLocaleVariables.size(); ++i) {
            if (savedEnvironment[i])
                qputenv(kLocaleVariables[i], *savedEnvironment[i]);
            else
                qunsetenv(kLocaleVariables[i]);
        }
    }

    // The user's language and number/date format, as a locale name like "de_CH.UTF-8".
    static void UseLanguage(const char* localeName) {
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", localeName);
        QLocale::setDefault(
            QLocale(QString::fromLatin1(localeName).section(QLatin1Char('.'), 0, 0)));
    }

    static void UseInstalledVersion(std::uint16_t major, std::uint16_t minor) {
        VersionResource resource = CompiledVersionResource();
        resource.FileVersion = FixedFileVersion{major, minor, 0, 1};
        SetVersionResourceForTesting(resource);
    }

    QTemporaryDir temp;
    QString programFile;
    FakePrompts prompts;

  private:
    std::array<std::optional<QByteArray>, 3> savedEnvironment;
};
