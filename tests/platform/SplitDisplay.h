// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "PlatformTestSupport.h"
#include "support/XDisplay.h"

struct Monitor {
    const char* name;
    QRect area;
    bool primary = false;
};

// A display of its own, 3840 × 1200, split into RandR monitors with xrandr. The first
// monitor takes the screen's output, which would otherwise stay a monitor of its own.
// DISPLAY names it while it lives.
class SplitDisplay {
  public:
    explicit SplitDisplay(const std::vector<Monitor>& monitors) {
        display_ = testsupport::StartXvfb(xvfb_, "3840x1200x24");
        if (display_.isEmpty()) return;
        scope_.emplace(display_);
        for (size_t i = 0; i < monitors.size(); ++i) Add(monitors[i], i == 0);
    }
    ~SplitDisplay() {
        xvfb_.kill();
        xvfb_.waitForFinished(5000);
    }
    SplitDisplay(const SplitDisplay&) = delete;
    SplitDisplay& operator=(const SplitDisplay&) = delete;

    bool started() const { return !display_.isEmpty(); }

    void Add(const Monitor& monitor, bool takesOutput = false) {
        const QRect& a = monitor.area;
        Xrandr({"--setmonitor", QString(monitor.primary ? "*" : "") + monitor.name,
                QString("%1/300x%2/200+%3+%4").arg(a.width()).arg(a.height()).arg(a.x()).arg(a.y()),
                takesOutput ? "screen" : "none"});
    }
    void Remove(const char* name) { Xrandr({"--delmonitor", name}); }

  private:
    void Xrandr(const QStringList& arguments) {
        QProcess xrandr;
        xrandr.start("xrandr", QStringList{"-d", display_} + arguments);
        ASSERT_TRUE(xrandr.waitForFinished(10000));
        ASSERT_EQ(xrandr.exitCode(), 0) << xrandr.readAllStandardError().toStdString();
    }

    std::optional<ScopedDisplay> scope_;
    QProcess xvfb_;
    QString display_;
};

struct MonitorLayout {
    const char* name;
    std::vector<Monitor> monitors;
    std::vector<QPoint> outside;  // points that no monitor covers
};

// The primary is never the left one, and some monitor's corner is not (0, 0).
inline const MonitorLayout kMonitorLayouts[] = {
    {"TwoMonitors",
     {{"L", QRect(0, 176, 1280, 1024)}, {"R", QRect(1280, 0, 1920, 1200), true}},
     {{0, 0}, {1279, 175}, {3200, 0}, {3839, 1199}}},
    {"ThreeMonitors",
     {{"L", QRect(0, 432, 1024, 768)},
      {"M", QRect(1024, 100, 1600, 900), true},
      {"R", QRect(2624, 0, 1216, 1200)}},
     {{0, 0}, {1023, 431}, {1024, 99}, {2623, 1000}, {1500, 1199}}},
};
