// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramCommand.h"

#include "platform/Translation.h"
#include "shortcut/VersionInfo.h"

#include <algorithm>
#include <optional>

using platform::TranslatedEarly;

namespace {

struct CommandName {
    QLatin1String name;
    ProgramCommand command;
};

constexpr CommandName kCommandNames[] = {
    {QLatin1String("next"), ProgramCommand::Next},
    {QLatin1String("show"), ProgramCommand::Show},
    {QLatin1String("quit"), ProgramCommand::Quit},
    {QLatin1String("help"), ProgramCommand::Help},
    {QLatin1String("version"), ProgramCommand::Version},
    {QLatin1String("previous"), ProgramCommand::Previous},
    {QLatin1String("pause"), ProgramCommand::Pause},
    {QLatin1String("resume"), ProgramCommand::Resume},
};

std::optional<ProgramCommand> CommandOf(const QString& argument) {
    QStringView name(argument);
    if (name.startsWith(u"--"))
        name = name.mid(2);
    else if (name.startsWith(u'-'))
        name = name.mid(1);
    else
        return std::nullopt;
    for (const CommandName& known : kCommandNames) {
        if (name.compare(known.name, Qt::CaseInsensitive) == 0) return known.command;
    }
    return std::nullopt;
}

}  // namespace

QList<ProgramCommand> ProgramCommands(const QStringList& arguments) {
    QList<ProgramCommand> commands;
    for (const QString& argument : arguments) {
        if (const std::optional<ProgramCommand> command = CommandOf(argument))
            commands.append(*command);
    }
    return commands;
}

QString UsageText() {
    return TranslatedEarly(
        "ProgramCommand",
        "Aufruf: motivkarussell [-next | -previous | -pause | -resume | -show | -quit]\n"
        "                       [-reg] [-auto]\n"
        "Wechselt das Hintergrundbild des Desktops immer wieder mit Bildern aus einem\n"
        "Verzeichnis.\n"
        "\n"
        "  -next      das Hintergrundbild jetzt wechseln; startet das Programm, wenn es nicht\n"
        "             läuft\n"
        "  -previous  zum Bild zurückgehen, das vor dem jetzigen gezeigt wurde; startet das\n"
        "             Programm, wenn es nicht läuft\n"
        "  -pause     den Wechsel alle xx Minuten anhalten, bis -resume kommt oder das Programm\n"
        "             endet; die Einstellungen bleiben\n"
        "  -resume    den angehaltenen Wechsel fortsetzen: das nächste Bild nach einem vollen\n"
        "             Abstand\n"
        "  -show      das Einstellungsfenster zeigen; startet das Programm, wenn es nicht läuft\n"
        "  -quit      das laufende Programm beenden, seine Einstellungen werden gespeichert\n"
        "  -reg       als einziges Argument: das Programm in den Autostart der Sitzung eintragen\n"
        "  -auto      was der Autostart-Eintrag übergibt: ohne Infobereich bleibt das\n"
        "             Fenster verborgen\n"
        "  --help     diesen Text ausgeben\n"
        "  --version  die Version ausgeben\n"
        "\n"
        "Befehle beginnen mit einem oder zwei Strichen; Groß- und Kleinschreibung ist gleich.\n"
        "Ein Start, während das Programm läuft, gibt seinen Befehl an das laufende Programm\n"
        "weiter und endet; ohne Befehl (und ohne -auto) zeigt das laufende Programm sein\n"
        "Fenster.\n"
        "\n"
        "Rückgabewerte:\n"
        "  0  erledigt; mit -quit: das laufende Programm hat seine Einstellungen gespeichert\n"
        "     und sich beendet\n"
        "  1  das Programm konnte nicht auf eine laufende Kopie prüfen, oder es endete durch\n"
        "     ein Signal oder am Ende der Sitzung, ohne alles zu speichern\n"
        "  2  -quit: das Programm läuft nicht\n"
        "  3  das laufende Programm hat nicht rechtzeitig geantwortet\n"
        "  4  das laufende Programm hat den Befehl nicht ausgeführt (es beendet sich oder\n"
        "     schließt bereits); mit -previous: es gibt kein früheres Bild mehr\n"
        "  5  der Befehl ist im laufenden Programm gescheitert, das weiterläuft und den Grund\n"
        "     zeigt; mit -quit: es konnte seine Einstellungen nicht speichern\n");
}

std::optional<StartEnding> EndingOfStart(const HandOverResult& handOver,
                                         const QList<ProgramCommand>& commands) {
    const bool quit = commands.contains(ProgramCommand::Quit);
    const bool carried = std::any_of(commands.begin(), commands.end(), [](ProgramCommand c) {
        return c != ProgramCommand::Help && c != ProgramCommand::Version;
    });
    const StartEnding refused{
        ExitRefused,
        TranslatedEarly("ProgramCommand", "das laufende Programm hat den Befehl nicht ausgeführt")};
    switch (handOver.kind) {
        case HandOverResult::Runs:
            if (!quit) return std::nullopt;
            return StartEnding{ExitNotRunning,
                               TranslatedEarly("ProgramCommand", "das Programm läuft nicht")};
        case HandOverResult::Unchecked:
            return std::nullopt;  // the program shows why it cannot run
        case HandOverResult::LetThrough:
            if (!quit) return std::nullopt;
            return StartEnding{
                ExitRefused,
                TranslatedEarly("ProgramCommand",
                                "das laufende Programm lässt diesen Start laufen, statt "
                                "sich zu beenden")};
        case HandOverResult::Refused:
            return carried ? refused : StartEnding{};
        case HandOverResult::NoAnswer:
            if (!carried) return StartEnding{};
            return StartEnding{
                ExitNoAnswer,
                TranslatedEarly("ProgramCommand",
                                "das laufende Programm hat nicht rechtzeitig geantwortet")};
        case HandOverResult::Reported:
            break;
    }
    switch (handOver.outcome) {
        case OutcomeDone:
            return StartEnding{};
        case OutcomeFailed:
            return StartEnding{ExitFailed, TranslatedEarly("ProgramCommand",
                                                           "der Befehl ist im laufenden Programm "
                                                           "gescheitert, das den Grund zeigt")};
        case OutcomeSaveFailed:
            return StartEnding{
                ExitFailed,
                TranslatedEarly("ProgramCommand",
                                "das laufende Programm konnte seine Einstellungen "
                                "nicht speichern und läuft weiter; es zeigt den Grund")};
        default:
            return refused;
    }
}

QString VersionLine() {
    const FixedFileVersion version =
        CompiledVersionResource().FileVersion.value_or(FixedFileVersion{});
    return QStringLiteral("Motivkarussell %1.%2.%3.%4\n")
        .arg(version.Major)
        .arg(version.Minor)
        .arg(version.Release)
        .arg(version.Build);
}
