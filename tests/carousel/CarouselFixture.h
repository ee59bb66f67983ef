// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <stdexcept>

#include "carousel/Carousel.h"
#include "carousel/Failure.h"
#include "settings/AppPaths.h"
#include "settings/IniDocument.h"
#include "support/TestAppPaths.h"
#include "support/TestFiles.h"

// The core alone: its settings and pictures in a temporary folder, the desktop replaced by
// a record of what it was asked to show.
class CarouselFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        const AppPathSet paths = testsupport::UseTestAppPathsBelow(root_.path());
        settings_ = paths.settingsFolder;
        pictures_ = paths.picturesFolder;
    }

    CarouselServices Services() {
        CarouselServices services;
        services.ApplyWallpaper = [this](const QString& file, quint32, int, int) {
            if (failure_) throw std::runtime_error(failure_->toStdString());
            applied_ << file;
        };
        services.ShowBalloon = [this](const QString& text) { balloons_ << text; };
        services.RandomBelow = [](int) { return 0; };
        return services;
    }

    QString SettingsFile() const { return settings_ + "motivkarussell.ini"; }
    QString ListFile() const { return settings_ + "Wallpaper.list"; }

    QString Picture(const QString& name) {
        QFile file(pictures_ + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return pictures_ + name;
    }

    // A settings file as a previous run saved it: the window's section with the marker and
    // the given keys, the list's index when given, and the check mark.
    void WriteSettings(const QByteArray& windowKeys, std::optional<int> index = std::nullopt) {
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (index) file.write("[LastNum]\r\nIndex=" + QByteArray::number(*index) + "\r\n\r\n");
        file.write("[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\n" + windowKeys +
                   "\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n");
    }

    QByteArray SettingsBytes() const { return testsupport::FileBytes(SettingsFile()); }

    QString ReadSetting(const QString& section, const QString& key) const {
        return IniDocument(SettingsFile()).ReadString(section, key, "<missing>");
    }

    // Starts the core on the pictures folder in run mode 0, then gives it the options as
    // adjust leaves them.
    void StartOnPictures(Carousel& core, const std::function<void(CarouselOptions&)>& adjust) {
        WriteSettings("Optionen=0\r\nverzeichnis=" + pictures_.toUtf8() + "\r\n");
        core.Start();
        CarouselOptions options = core.Options();
        adjust(options);
        core.SetOptions(options);
    }

    // A change as the window's test button asks for it; a failure is kept, where the window
    // would show it in a box.
    void Change(Carousel& core) {
        if (const std::optional<QString> failure =
                FailureOf([&core] { core.Test_Changewallpaper(); }))
            failures_ << *failure;
    }

    QTemporaryDir root_;
    QString settings_;
    QString pictures_;
    QStringList applied_;
    QStringList balloons_;
    // Failures of Change.
    QStringList failures_;
    // What the desktop answers to a change; none: it shows the picture.
    std::optional<QString> failure_;
};
