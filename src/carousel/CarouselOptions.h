// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include <optional>

#include "settings/WindowPlacement.h"

class IniDocument;

// Run modes, as the settings file stores them.
enum RunMode : int {
    kRunModeNone = -1,
    kRunModeManual = 0,
    kRunModeAtStart = 1,
    kRunModeAtStartThenEnd = 2,
    kRunModeEveryMinutes = 3,
};

// Everything the user chooses, as the settings window shows it and the settings file keeps
// it. The defaults are those of a first start. Invariants, kept by ReadOptions and by
// every writer: runMode in -1 .. 3, alignment in -1 .. 3, stretch in -1 .. 2 (-1: none
// chosen); minutes finite and rounded to two decimals, as the minutes field shows it;
// backgroundColour 0x00BBGGRR with the top byte 0; pictureForEachMonitor empty while the
// option was never switched on, so that its key is not written.
struct CarouselOptions {
    int runMode = kRunModeNone;
    int alignment = 1;  // right-aligned
    int stretch = 1;    // keep the aspect ratio
    bool useListFile = true;
    QString folder;
    QString filter = QStringLiteral("*.jpg;*.jpeg;*.png");
    double minutes = 0;
    bool quietMode = true;
    bool sequential = false;
    bool sorted = false;
    quint32 backgroundColour = 0;
    WindowPlacement placement = {372, 504, 0, 0};
    std::optional<bool> pictureForEachMonitor;

    bool PictureForEachMonitor() const { return pictureForEachMonitor.value_or(false); }

    bool operator==(const CarouselOptions&) const = default;
};

// The section of the window's keys in the settings file.
QString OptionsSection();

// The options a settings file holds. The window's keys count only once a save marked the
// section as present; a value that is missing or unreadable keeps its default. Throws when
// the file exists but cannot be read.
CarouselOptions ReadOptions(const IniDocument& doc);
// The stored minutes text when the window's section holds one that is not a number
// (ReadOptions then keeps the default); nothing when it is readable or missing.
std::optional<QString> UnreadableMinutes(const IniDocument& doc);
// Whether a start with these options reads the list file (when there is one) rather than
// scanning the folder: only run modes that change the picture, with the list in use.
bool StartReadsListFile(const CarouselOptions& options);
// The same for the options in the settings file; false when it cannot be read (the start
// then reports that itself).
bool StartReadsListFile(const QString& settingsFile);
// The stored "LastNum"/"Index", 0 when missing.
int ReadNum(const IniDocument& doc);

// Writes the colour and the index, then the window's section (its marker, the completion
// mark, the options in the order a first save lays them down, the menu entries' legacy
// keys, the window's placement, the picture for each monitor once it has a value). Keys the file
// holds already keep their place.
void WriteOptions(IniDocument& doc, const CarouselOptions& options, int num);
// Only the colour and the index, as the colour command saves them.
void WriteColourAndNum(IniDocument& doc, quint32 backgroundColour, int num);

// The value the minutes field shows for a stored number: rounded to two decimals; a
// number that is not finite leaves fallback.
double MinutesAsShown(double stored, double fallback);
