// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <vector>

#include "support/QtPrinting.h"

namespace {

// Wayland desktops other than sway show a client its outputs alone: the program takes its
// own Qt screens for the monitors, sized in physical pixels. Here apply-once runs on Qt's
// offscreen platform with the screens a file describes, as on GNOME (its settings on
// GSettings' keyfile back end), with neither an X nor a Wayland display.
class QtScreensAsMonitors : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(MK_APPLY_ONCE, folder.filePath("apply-once")));
        first = Picture("first.png", qRgb(255, 0, 0));
        second = Picture("second.png", qRgb(0, 0, 255));
        ASSERT_FALSE(first.isEmpty() || second.isEmpty());
        environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "MOTIVKARUSSELL_DESKTOP",
                                 "DBUS_SESSION_BUS_ADDRESS"}) {
            environment.remove(name);
        }
        environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
        environment.insert("GSETTINGS_BACKEND", "keyfile");
        environment.insert("HOME", folder.path());
        environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
        environment.insert("XDG_RUNTIME_DIR", folder.path());
    }

    // One change, stretched, teal around: the first picture for the left monitor, the
    // second for the right.
    void Change(const QByteArray& screens) {
        QFile config(folder.filePath("screens.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(R"({"screens": )" + screens + "}");
        config.close();
        environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
        QProcess process;
        process.setProcessEnvironment(environment);
        const QString stretched = "2", centred = "2";
        const QString teal = QString::number(0x808000);  // 0x00BBGGRR, as the settings store it
        process.start(folder.filePath("apply-once"), {first, stretched, centred, teal, second});
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    QString Setting(const QString& key) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start("gsettings", {"get", "org.gnome.desktop.background", key});
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed().remove('\'');
    }

    // A picture of one colour in the folder; empty when it cannot be saved.
    QString Picture(const QString& name, QRgb colour) const {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(colour);
        const QString file = folder.filePath(name);
        return picture.save(file) ? file : QString();
    }

    QImage Handed() { return QImage(QUrl(Setting("picture-uri")).toLocalFile()); }

    QTemporaryDir folder;
    QString first;
    QString second;
    QProcessEnvironment environment;
};

// At scale 2 each monitor gets twice its logical size, at its place in Qt's layout; the
// monitors go from left to right whatever order the screens come in (the offscreen
// platform lists them by name).
TEST_F(QtScreensAsMonitors, TwoScreensShareOneSpannedBitmapInPhysicalPixels) {
    ASSERT_NO_FATAL_FAILURE(Change(R"([
        {"name": "DP-2", "x": 0, "y": 100, "width": 320, "height": 200, "dpr": 2},
        {"name": "DP-1", "x": 640, "y": 0, "width": 640, "height": 400, "dpr": 2}])"));
    EXPECT_EQ(Setting("picture-options"), "spanned");
    const QImage spanned = Handed();
    ASSERT_EQ(spanned.width(), 1920);
    ASSERT_EQ(spanned.height(), 800);
    struct Sample {
        QPoint at;
        QRgb colour;
    };
    const Sample samples[] = {{{5, 105}, qRgb(255, 0, 0)},    // the left monitor's top-left corner
                              {{635, 495}, qRgb(255, 0, 0)},  // and its bottom-right one
                              {{645, 5}, qRgb(0, 0, 255)},    // the right monitor's top-left corner
                              {{1915, 795}, qRgb(0, 0, 255)},    // and its bottom-right one
                              {{320, 50}, qRgb(0, 128, 128)},    // above the left monitor
                              {{320, 700}, qRgb(0, 128, 128)}};  // below it
    for (const Sample& sample : samples) {
        EXPECT_EQ(QColor(spanned.pixel(sample.at)).name(), QColor(sample.colour).name())
            << "at " << sample.at.x() << "," << sample.at.y();
    }
}

// One screen is the primary alone: the change as without the option, on its physical size.
TEST_F(QtScreensAsMonitors, OneScreenIsThePrimaryAlone) {
    ASSERT_NO_FATAL_FAILURE(Change(R"([
        {"name": "DP-1", "x": 0, "y": 0, "width": 320, "height": 200, "dpr": 2}])"));
    EXPECT_EQ(Setting("picture-options"), "zoom");
    const QImage screen = Handed();
    EXPECT_EQ(screen.width(), 640);
    EXPECT_EQ(screen.height(), 400);
    EXPECT_EQ(QColor(screen.pixel(320, 200)).name(), "#ff0000");
    EXPECT_FALSE(QFile::exists(folder.filePath("Wallpaper.DP-1.bmp")));
}

}  // namespace
