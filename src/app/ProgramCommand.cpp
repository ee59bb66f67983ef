// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramCommand.h"

#include "app/Language.h"
#include "version/VersionInfo.h"

#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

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

// The start switches that are no command, as the autostart entry and the user write them.
constexpr QLatin1String kStartSwitches[] = {QLatin1String("-reg"), QLatin1String("-auto")};

// Qt's own options, which QApplication takes from the command line with one or two dashes;
// a session manager restarts a program with "-session". Those that take a value take the
// next argument; any option may carry its value after "=" instead.
struct ToolkitOption {
    QLatin1String name;
    bool takesValue;
};

constexpr ToolkitOption kToolkitOptions[] = {
    {QLatin1String("platform"), true},
    {QLatin1String("platformpluginpath"), true},
    {QLatin1String("platformtheme"), true},
    {QLatin1String("plugin"), true},
    {QLatin1String("qwindowgeometry"), true},
    {QLatin1String("qwindowicon"), true},
    {QLatin1String("qwindowtitle"), true},
    {QLatin1String("session"), true},
    {QLatin1String("display"), true},
    {QLatin1String("geometry"), true},
    {QLatin1String("name"), true},
    {QLatin1String("title"), true},
    {QLatin1String("icon"), true},
    {QLatin1String("style"), true},
    {QLatin1String("stylesheet"), true},
    {QLatin1String("qmljsdebugger"), false},
    {QLatin1String("dialogs"), false},
    {QLatin1String("fontengine"), false},
    {QLatin1String("reverse"), false},
    {QLatin1String("widgetcount"), false},
    {QLatin1String("nograb"), false},
    {QLatin1String("dograb"), false},
    {QLatin1String("sync"), false},
};

// The name after one or two dashes; nothing for an argument without a dash.
std::optional<QStringView> SwitchName(const QString& argument) {
    QStringView name(argument);
    if (name.startsWith(u"--")) return name.mid(2);
    if (name.startsWith(u'-')) return name.mid(1);
    return std::nullopt;
}

std::optional<ProgramCommand> CommandOf(const QString& argument) {
    const std::optional<QStringView> name = SwitchName(argument);
    if (!name) return std::nullopt;
    for (const CommandName& known : kCommandNames) {
        if (name->compare(known.name, Qt::CaseInsensitive) == 0) return known.command;
    }
    return std::nullopt;
}

const ToolkitOption* ToolkitOptionOf(const QString& argument) {
    const std::optional<QStringView> name = SwitchName(argument);
    if (!name) return nullptr;
    const QStringView beforeValue = name->left(name->indexOf(u'='));
    for (const ToolkitOption& option : kToolkitOptions) {
        if (beforeValue == option.name) return &option;
    }
    return nullptr;
}

bool IsStartSwitch(const QString& argument) {
    for (const QLatin1String known : kStartSwitches) {
        if (argument.compare(known, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void CarryOut(const QList<ProgramCommand>& commands, const CommandActions& actions,
              OutcomeReply::Send report) {
    if (actions.Ending()) return TellOutcome(report, OutcomeRefused);
    // The second start learns of a failure before its box waits for the user.
    const auto failed = [&report] { TellOutcome(report, OutcomeFailed); };
    bool carried = true;
    for (const ProgramCommand command : commands) {
        switch (command) {
            case ProgramCommand::Next:
                actions.Guarded(actions.Next, failed);
                break;
            case ProgramCommand::Previous:
                actions.Guarded([&] { carried = actions.Previous() && carried; }, failed);
                break;
            case ProgramCommand::Pause:
            case ProgramCommand::Resume:
                actions.SetPaused(command == ProgramCommand::Pause);
                break;
            case ProgramCommand::Show:
                actions.Guarded(actions.Show, failed);
                break;
            case ProgramCommand::Quit:
                return actions.Quit(std::move(report));
            case ProgramCommand::Help:
            case ProgramCommand::Version:
                break;  // answered before a copy starts
        }
        // An ending that came while a change waited for its scan cut the change short.
        if (actions.Ending()) return TellOutcome(report, OutcomeRefused);
    }
    TellOutcome(report, carried ? OutcomeDone : OutcomeRefused);
}

}  // namespace

void RunCommands(QObject* context, const QList<ProgramCommand>& commands, CommandActions actions,
                 OutcomeReply::Send report) {
    if (commands.isEmpty()) return;
    QTimer::singleShot(
        0, context, [commands, actions = std::move(actions), report = std::move(report)]() mutable {
            CarryOut(commands, actions, std::move(report));
        });
}

void TellOutcome(OutcomeReply::Send& report, std::uint32_t outcome) {
    if (report) std::exchange(report, {})(outcome);
}

QList<ProgramCommand> ProgramCommands(const QStringList& arguments) {
    QList<ProgramCommand> commands;
    for (const QString& argument : arguments) {
        if (const std::optional<ProgramCommand> command = CommandOf(argument))
            commands.append(*command);
    }
    return commands;
}

QStringList UnknownSwitches(const QStringList& arguments) {
    QStringList unknown;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(u'-') || CommandOf(argument) || IsStartSwitch(argument)) continue;
        if (const ToolkitOption* option = ToolkitOptionOf(argument)) {
            if (option->takesValue && !argument.contains(u'=')) ++i;
            continue;
        }
        unknown.append(argument);
    }
    return unknown;
}

QString UnknownSwitchesText(const QStringList& unknown) {
    QStringList known;
    for (const CommandName& command : kCommandNames) {
        const bool information =
            command.command == ProgramCommand::Help || command.command == ProgramCommand::Version;
        known.append((information ? QStringLiteral("--") : QStringLiteral("-")) + command.name);
    }
    for (const QLatin1String start : kStartSwitches) known.append(start);
    QStringList quoted;
    for (const QString& argument : unknown) quoted.append(u'"' + argument + u'"');
    return TranslatedEarly("ProgramCommand", "unbekannter Befehl: %1; die Befehle sind: %2")
        .arg(quoted.join(QStringLiteral(", ")), known.join(QStringLiteral(" ")));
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
        "Argumente ohne Strich haben keine Bedeutung.\n"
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
        "     zeigt; mit -quit: es konnte seine Einstellungen nicht speichern\n"
        "  6  ein Argument beginnt mit \"-\" und ist keiner der Befehle oben (auch keine der\n"
        "     Optionen von Qt wie -platform oder -style); nichts wurde gestartet\n");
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
