#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <array>
#include <optional>

#include "about/InfoHooks.h"
#include "about/InfoTexts.h"
#include "about/UpdateCheck.h"
#include "shortcut/VersionInfo.h"

// Answers the dialog's message boxes, save dialog and URL openings, and records them.
struct FakePrompts {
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
    QList<QUrl> opened;
    bool openSucceeds = true;

    InfoPrompts Hooks() {
        return InfoPrompts{
            .Message =
                [this](MessageKind kind, const QString& text) {
                    messages << Shown{kind, text};
                    if (kind != MessageKind::Confirmation) return true;
                    return answers.isEmpty() ? answerYes : answers.takeFirst();
                },
            .SaveFileName =
                [this](const SaveDialogRequest& request) {
                    saveRequest = request;
                    ++saveDialogs;
                    return saveAnswers.isEmpty() ? saveAs : saveAnswers.takeFirst();
                },
            .OpenUrl =
                [this](const QUrl& url) {
                    opened << url;
                    return openSucceeds;
                },
        };
    }
};

// A program file in a temporary folder, a chosen user language and locale, and the
// dialog's hooks pointed at FakePrompts; everything global is put back afterwards.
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
        SetInfoPromptsForTesting(prompts.Hooks());
        ResetInfoTextsForTesting();
        UseLanguage("de_DE.UTF-8");
    }

    void TearDown() override {
        SetInfoPromptsForTesting({});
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
