// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/Guard.h"
#include "app/Hintergrundbildeinstellungsform.h"
#include "app/TrayProgram.h"
#include "settings/AppPaths.h"
#include "settings/IniDocument.h"
#include "support/QtPrinting.h"
#include "support/TestAppPaths.h"

struct WallpaperCall {
    QString file;
    quint32 colour;
    int alignment;
    int stretch;
};

struct Balloon {
    QString title;
    QString text;
};

struct MessageBoxCall {
    MessageKind kind;
    QString text;
};

// Stands for the watch on tray hosts: its end stops the calls.
struct TrayHostWatch : platform::TrayHostWatch {
    explicit TrayHostWatch(std::function<void()>& appeared) : appeared_(appeared) {}
    ~TrayHostWatch() override { appeared_ = nullptr; }
    std::function<void()>& appeared_;
};

// The program with its world replaced: the settings folder and the pictures in a temporary
// folder, a clock the test moves, scripted random numbers and dialogs, and records of
// what reached the desktop, the tray and the message boxes.
class WindowFixture : public ::testing::Test, public Dialogs {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        const AppPathSet paths = testsupport::UseTestAppPathsBelow(root_.path());
        settingsFolder_ = paths.settingsFolder;
        pictures_ = paths.picturesFolder;
        SetDialogsForTesting(this);
    }

    void TearDown() override {
        program_.reset();
        SetDialogsForTesting(nullptr);
    }

    bool Message(QWidget*, MessageKind kind, const QString& text) override {
        messages_.push_back({kind, text});
        if (whileBoxOpen_) whileBoxOpen_();
        return true;
    }
    std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial) override {
        if (realColourDialog_) return Dialogs::ChooseColour(parent, initial);
        return chosenColour_;
    }
    bool OpenUrl(const QUrl& url) override {
        openedUrls_.push_back(url);
        return true;
    }

    ProgramServices Services() {
        ProgramServices services;
        services.Core.Now = [this] { return now_; };
        services.Core.MonotonicMs = [this] { return monotonicMs_; };
        services.Core.RandomBelow = [this](int n) {
            if (randomDraws_.empty()) return 0;
            const int draw = randomDraws_.front() % n;
            randomDraws_.pop_front();
            return draw;
        };
        services.TrayAvailable = [this] { return trayAvailable_; };
        services.WatchForTrayHosts = [this](std::function<void()> appeared) {
            trayHostAppeared_ = std::move(appeared);
            return std::make_unique<TrayHostWatch>(trayHostAppeared_);
        };
        services.TrayWait = trayWait_;
        services.ShowBalloon = [this](const QString& title, const QString& text) {
            balloons_.push_back({title, text});
        };
        services.ShowAboutDialog = [this](QWidget*) { ++aboutDialogs_; };
        services.Core.ApplyWallpaper = [this](const QString& file, quint32 colour, int alignment,
                                              int stretch) {
            if (wallpaperFailure_) throw std::runtime_error(wallpaperFailure_->toStdString());
            wallpapers_.push_back({file, colour, alignment, stretch});
        };
        services.CreateAutostartShortcut = [this](const QString& title, const QString& program,
                                                  const QString& arguments) {
            shortcuts_.push_back(QStringList{title, program, arguments});
            return autostartWritten_;
        };
        services.Arguments = arguments_;
        services.ProgramPath = "/opt/mk/motivkarussell";
        return services;
    }

    TrayProgram& Start() { return Start(Services()); }

    TrayProgram& Start(ProgramServices services) {
        program_.reset();
        program_ = std::make_unique<TrayProgram>(std::move(services));
        QObject::connect(program_.get(), &TrayProgram::ProgramEnds, [this] { ++programEnds_; });
        program_->Start();
        return *program_;
    }

    // Ends the run as the program does: close, then destruction.
    void Stop() {
        if (!program_) return;
        program_->Beenden2Click();
        program_.reset();
    }

    TrayProgram& Program() { return *program_; }
    Carousel& Core() { return program_->Core(); }
    // The settings window, built for the test when the program has not shown it yet.
    Thintergrundbildeinstellungen& Window() { return program_->EnsureWindow(); }

    // A control of the window, the change timer or an item of the tray menu.
    template <typename T>
    T* Find(const QString& name) {
        T* found = Core().findChild<T*>(name);
        if (!found) found = Program().PopupMenu()->findChild<T*>(name);
        if (!found) found = Window().findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    void Click(const QString& name) { Find<QAbstractButton>(name)->click(); }

    // A tray host appears; the notification area is there or not (a host Qt's icon cannot use).
    void TrayHostAppears(bool available) {
        trayAvailable_ = available;
        // A copy: the program may end its watch from inside the call.
        if (const std::function<void()> appeared = trayHostAppeared_) appeared();
    }

    QString Picture(const QString& relative) {
        const QString path = pictures_ + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // A settings file as a previous run saved it: the window's section with the marker,
    // the given keys, and the check mark.
    void WriteSettings(const std::vector<std::pair<QString, QString>>& keys, int index = 0) {
        IniDocument document(SettingsFile());
        document.WriteInteger("LastNum", "Index", index);
        document.WriteBool("hintergrundbildeinstellungen", "SektionVorhanden", true);
        for (const auto& [key, value] : keys)
            document.WriteString("hintergrundbildeinstellungen", key, value);
        document.WriteInteger("Check", "WroteSuccesful", 1);
        document.UpdateFile();
    }

    void WriteListFile(const QStringList& entries) {
        QFile file(ListFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& entry : entries) file.write((entry + "\r\n").toUtf8());
    }

    QString SettingsFile() const { return settingsFolder_ + "motivkarussell.ini"; }
    QString ListFile() const { return settingsFolder_ + "Wallpaper.list"; }

    QString ReadSetting(const QString& section, const QString& key) const {
        return IniDocument(SettingsFile()).ReadString(section, key, "<missing>");
    }

    QStringList AppliedFiles() const {
        QStringList files;
        for (const WallpaperCall& call : wallpapers_) files << call.file;
        return files;
    }

    // Moves the change timer's clock on and lets the timer look at its deadline.
    void Advance(qint64 ms) {
        monotonicMs_ += ms;
        now_ = now_.addMSecs(ms);
        Core().Timer().CheckDeadline();
    }

    QTemporaryDir root_;
    QString settingsFolder_;
    QString pictures_;
    std::unique_ptr<TrayProgram> program_;

    QDateTime now_ = QDateTime(QDate(2026, 3, 14), QTime(13, 14, 15));
    qint64 monotonicMs_ = 1'000'000;
    std::deque<int> randomDraws_;
    bool trayAvailable_ = true;
    std::chrono::milliseconds trayWait_ = std::chrono::seconds(30);
    // What the program calls when a tray host may have appeared; empty once it stopped
    // watching.
    std::function<void()> trayHostAppeared_;
    bool autostartWritten_ = true;
    std::optional<QColor> chosenColour_;
    bool realColourDialog_ = false;
    std::optional<QString> wallpaperFailure_;
    QStringList arguments_;
    // What happens while a box waits for the user, as a signal may come then.
    std::function<void()> whileBoxOpen_;

    std::vector<WallpaperCall> wallpapers_;
    std::vector<Balloon> balloons_;
    std::vector<MessageBoxCall> messages_;
    std::vector<QUrl> openedUrls_;
    std::vector<QStringList> shortcuts_;
    int aboutDialogs_ = 0;
    int programEnds_ = 0;
};
