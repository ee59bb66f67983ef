// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "desktops/sessions/DesktopSession.h"

// Each desktop back end against the real desktop: one wallpaper change after another
// through bench/apply-once (the program's own ApplyWallpaper and desktop choice), each
// checked on a screenshot of what the desktop then shows.

enum class Shown { Centred, Stretched, Tiled };

struct Picture {
    QImage image;
    QString file;
};

// One change as the settings window makes it: picture, placement and colour.
struct Change {
    const char* what;
    const Picture* picture;
    Shown shown;
    QRgb colour;
};

// One change with a picture of its own on each of the session's two monitors.
struct MonitorsChange {
    const char* what;
    const Picture* left;
    const Picture* right;
    Shown shown;
    QRgb colour;
};

// What a desktop paints outside both monitors: left alone by the test, black, or the
// change's colour.
enum class Outside { Unchecked, Black, Colour };

class RealDesktop : public ::testing::Test {
  protected:
    RealDesktop();

    // Takes the session, with the program and two pictures in its user's folders.
    void Begin(std::unique_ptr<DesktopSession> started);
    void Apply(const Change& change);
    // Waits for the desktop to show the change; on failure the screenshot is kept.
    void ExpectShown(const Change& change);
    void ApplyAndExpect(const Change& change);
    // Every placement, a second picture under the same bitmap name, then the colour alone.
    void ShowEveryChange();
    // A change on a desktop that reads GSettings: apply-once, followed by strace with
    // everything it starts, starts no process; dconf gets one write; the screen shows it.
    void ExpectOneWriteAndNoProcess(const Change& change);

    void ApplyOnMonitors(const MonitorsChange& change);
    // Waits until each monitor shows its own picture laid out for it (the right one only
    // when `rightShown`), and the area outside both as `outside` says.
    void ExpectShownOnMonitors(const MonitorsChange& change, Outside outside,
                               bool rightShown = true);
    // Every placement with the pictures swapped between them, then another colour.
    void ShowEveryChangeOnMonitors(Outside outside);

    // The program itself in the session, living in the tray (a watcher stands in for the
    // panel's), its settings beside it: a change at start, the picture centred on teal, the
    // pictures in order, with a picture for each monitor or not.
    void StartProgram(bool pictureForEachMonitor);
    QString SettingsFileText() const;
    // Ends the program as a second start's -quit does; true when it ended saved.
    bool QuitProgram();

    // One monitor's rectangle and the picture it is to show.
    using MonitorPicture = std::pair<QRect, const Picture*>;
    // Waits until each monitor shows its picture as `shown` lays it out for the monitor,
    // and the area outside them as `outside` says; on failure the screenshot is kept.
    // Returns the milliseconds until the first look that saw it began.
    qint64 ExpectPicturesOn(const std::vector<MonitorPicture>& monitors, const char* what,
                            Shown shown, QRgb colour, Outside outside = Outside::Unchecked);

    static constexpr QRgb kTeal = 0xff008080;
    static constexpr QRgb kPurple = 0xff800080;
    Picture first;
    Picture second;
    std::unique_ptr<DesktopSession> session;
    QString bin;
};
