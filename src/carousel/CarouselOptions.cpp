// SPDX-License-Identifier: GPL-3.0-or-later
#include "carousel/CarouselOptions.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "settings/IniDocument.h"
#include "settings/SettingsBackup.h"
#include "wallpaper/Colour.h"

namespace {

const QString kMarker = QStringLiteral("SektionVorhanden");
const QString kPictureForEachMonitor = QStringLiteral("EigenesBildJeBildschirm");

// The tray menu's entries have always stored an unchecked state; files keep their keys.
const QString kMenuEntryKeys[] = {
    QStringLiteral("Menzeigen2"),
    QStringLiteral("letztesbild1"),
    QStringLiteral("DateinamedesletztenBildesindieZwischenablage1"),
    QStringLiteral("Menzeigen1"),
    QStringLiteral("RscanBildervzeichnis1"),
    QStringLiteral("Hintergrundfarbesetzen1"),
    QStringLiteral("VerknpfungInsAutostartmen1"),
    QStringLiteral("Hilfe1"),
    QStringLiteral("Info2"),
    QStringLiteral("Beenden2"),
};

int ItemIndex(const IniDocument& doc, const QString& key, int current, int count) {
    return std::clamp(doc.ReadInteger(OptionsSection(), key, current), -1, count - 1);
}

quint32 ColourAsShown(quint32 stored) {
    return QColorToColour(ColourToQColor(stored));
}

}  // namespace

QString OptionsSection() {
    return QStringLiteral("hintergrundbildeinstellungen");
}

double MinutesAsShown(double stored, double fallback) {
    if (!std::isfinite(stored)) return fallback;
    return QLocale::c().toString(stored, 'f', 2).toDouble();
}

bool StartReadsListFile(const CarouselOptions& options) {
    return options.runMode > kRunModeManual && options.useListFile;
}

bool StartReadsListFile(const QString& settingsFile) {
    try {
        return StartReadsListFile(ReadOptions(IniDocument(settingsFile)));
    } catch (const std::exception&) {
        return false;
    }
}

CarouselOptions ReadOptions(const IniDocument& doc) {
    CarouselOptions o;
    o.backgroundColour = ColourAsShown(static_cast<quint32>(doc.ReadInteger(
        QStringLiteral("Hintergrund"), QStringLiteral("Farbe"), int(o.backgroundColour))));
    const QString s = OptionsSection();
    if (!doc.ReadBool(s, kMarker, false)) {
        o.placement = ReadWindowPlacement(doc, s, o.placement);
        return o;
    }
    o.runMode = ItemIndex(doc, QStringLiteral("Optionen"), o.runMode, 4);
    o.alignment = ItemIndex(doc, QStringLiteral("bildoptionen"), o.alignment, 4);
    o.stretch = ItemIndex(doc, QStringLiteral("strecken"), o.stretch, 3);
    o.useListFile = doc.ReadBool(s, QStringLiteral("usedateiliste"), o.useListFile);
    o.folder =
        QDir::fromNativeSeparators(doc.ReadString(s, QStringLiteral("verzeichnis"), o.folder));
    o.filter = doc.ReadString(s, QStringLiteral("filter"), o.filter);
    o.minutes = MinutesAsShown(doc.ReadFloat(s, QStringLiteral("Minuten"), o.minutes), o.minutes);
    o.quietMode = doc.ReadBool(s, QStringLiteral("Quietmode"), o.quietMode);
    o.sequential = doc.ReadBool(s, QStringLiteral("Sequentiell"), o.sequential);
    o.sorted = doc.ReadBool(s, QStringLiteral("Sortieren"), o.sorted);
    o.placement = ReadWindowPlacement(doc, s, o.placement);
    if (doc.ValueExists(s, kPictureForEachMonitor)) {
        o.pictureForEachMonitor = doc.ReadBool(s, kPictureForEachMonitor, false);
    }
    return o;
}

std::optional<QString> UnreadableMinutes(const IniDocument& doc) {
    const QString s = OptionsSection();
    const QString key = QStringLiteral("Minuten");
    if (!doc.ReadBool(s, kMarker, false) || !doc.ValueExists(s, key)) return std::nullopt;
    if (std::isfinite(doc.ReadFloat(s, key, qQNaN()))) return std::nullopt;
    return doc.ReadString(s, key, QString());
}

int ReadNum(const IniDocument& doc) {
    return doc.ReadInteger(QStringLiteral("LastNum"), QStringLiteral("Index"), 0);
}

void WriteColourAndNum(IniDocument& doc, quint32 backgroundColour, int num) {
    doc.WriteInteger(QStringLiteral("Hintergrund"), QStringLiteral("Farbe"),
                     static_cast<int>(backgroundColour));
    doc.WriteInteger(QStringLiteral("LastNum"), QStringLiteral("Index"), num);
}

void WriteOptions(IniDocument& doc, const CarouselOptions& o, int num) {
    WriteColourAndNum(doc, o.backgroundColour, num);
    const QString s = OptionsSection();
    doc.WriteBool(s, kMarker, true);
    MarkWrittenCompletely(doc);
    doc.WriteInteger(s, QStringLiteral("Optionen"), o.runMode);
    doc.WriteInteger(s, QStringLiteral("bildoptionen"), o.alignment);
    doc.WriteInteger(s, QStringLiteral("strecken"), o.stretch);
    doc.WriteBool(s, QStringLiteral("usedateiliste"), o.useListFile);
    doc.WriteString(s, QStringLiteral("verzeichnis"), QDir::toNativeSeparators(o.folder));
    doc.WriteString(s, QStringLiteral("filter"), o.filter);
    doc.WriteFloat(s, QStringLiteral("Minuten"), o.minutes);
    doc.WriteBool(s, QStringLiteral("Quietmode"), o.quietMode);
    doc.WriteBool(s, QStringLiteral("Sequentiell"), o.sequential);
    doc.WriteBool(s, QStringLiteral("Sortieren"), o.sorted);
    for (const QString& key : kMenuEntryKeys) doc.WriteBool(s, key, false);
    WriteWindowPlacement(doc, s, o.placement);
    // A key found in a section read as a first start (no marker) was not shown: it now
    // says what the window showed, never a stale "on".
    if (o.pictureForEachMonitor || doc.ValueExists(s, kPictureForEachMonitor))
        doc.WriteBool(s, kPictureForEachMonitor, o.PictureForEachMonitor());
}
