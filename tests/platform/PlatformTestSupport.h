// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <filesystem>
#include <optional>

// The address of a private D-Bus session bus, started on first use and made the
// process's session bus; empty when dbus-daemon cannot start.
QString PrivateSessionBus();

// The X display of a private Xvfb (320 × 240, 24 bits, -noreset), started on first use;
// empty when Xvfb cannot start. A test names it with ScopedDisplay, so that no test after
// it finds a display it did not ask for.
QString PrivateXDisplay();

// DISPLAY names the display while this lives; then it is as it was, unset included.
class ScopedDisplay {
  public:
    explicit ScopedDisplay(const QString& display);
    ~ScopedDisplay();
    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;

  private:
    std::optional<QByteArray> previous_;
};

// Ends what the two above started.
void StopTestServices();

inline std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A bitmap of four quadrants: red top left, green top right, blue bottom left, white
// bottom right.
inline QImage QuadrantBitmap(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y,
                           bottom ? (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255))
                                  : (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0)));
        }
    }
    return image;
}

// A shell script of the given name put first on PATH while the object lives, standing in
// for a desktop's command-line tool.
class FakeCommandOnPath {
  public:
    FakeCommandOnPath(const QString& folder, const QString& name, const QByteArray& script)
        : savedPath_(qgetenv("PATH")) {
        QDir().mkpath(folder);
        QFile file(folder + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(folder) + ":" + savedPath_);
    }
    ~FakeCommandOnPath() { qputenv("PATH", savedPath_); }
    FakeCommandOnPath(const FakeCommandOnPath&) = delete;
    FakeCommandOnPath& operator=(const FakeCommandOnPath&) = delete;

  private:
    QByteArray savedPath_;
};
