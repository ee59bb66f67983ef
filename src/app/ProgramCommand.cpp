// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramCommand.h"

#include "shortcut/VersionInfo.h"

#include <optional>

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
    return QStringLiteral(
        "Usage: motivkarussell [-next | -show | -quit] [-reg] [-auto]\n"
        "Keeps changing the desktop wallpaper from a folder of pictures.\n"
        "\n"
        "  -next      change the wallpaper now; starts the program if it is not running\n"
        "  -show      show the settings window; starts the program if it is not running\n"
        "  -quit      end the running program, saving its settings\n"
        "  -reg       as the only argument: add the program to the session's autostart\n"
        "  -auto      what the autostart entry passes: a plain start\n"
        "  --help     print this text\n"
        "  --version  print the version\n"
        "\n"
        "Commands take one or two dashes and letters in any case. A start while the\n"
        "program runs hands its command to the running program and ends.\n"
        "\n"
        "Exit status:\n"
        "  0  done; with -quit: the running program saved its settings and ended\n"
        "  1  the program could not check for a running copy, or it ended on a signal\n"
        "     or at the end of the session without saving everything\n"
        "  2  -quit: the program is not running\n"
        "  3  the running program did not answer in time\n"
        "  4  the running program did not carry out the command (it is ending or\n"
        "     closing already)\n"
        "  5  the command failed in the running program, which runs on and shows why;\n"
        "     with -quit: it could not save its settings\n");
}

std::optional<StartEnding> EndingOfStart(const HandOverResult& handOver,
                                         const QList<ProgramCommand>& commands) {
    const bool quit = commands.contains(ProgramCommand::Quit);
    const bool carried =
        quit || commands.contains(ProgramCommand::Next) || commands.contains(ProgramCommand::Show);
    const StartEnding refused{ExitRefused,
                              QStringLiteral("the running program did not carry out the command")};
    switch (handOver.kind) {
        case HandOverResult::Runs:
            if (!quit) return std::nullopt;
            return StartEnding{ExitNotRunning, QStringLiteral("the program is not running")};
        case HandOverResult::Unchecked:
            return std::nullopt;  // the program shows why it cannot run
        case HandOverResult::LetThrough:
            if (!quit) return std::nullopt;
            return StartEnding{ExitRefused,
                               QStringLiteral("the running program let this start run instead of "
                                              "ending")};
        case HandOverResult::Refused:
            return carried ? refused : StartEnding{};
        case HandOverResult::NoAnswer:
            if (!carried) return StartEnding{};
            return StartEnding{ExitNoAnswer,
                               QStringLiteral("the running program did not answer in time")};
        case HandOverResult::Reported:
            break;
    }
    switch (handOver.outcome) {
        case OutcomeDone:
            return StartEnding{};
        case OutcomeFailed:
            return StartEnding{ExitFailed, QStringLiteral("the command failed in the running "
                                                          "program, which shows why")};
        case OutcomeSaveFailed:
            return StartEnding{ExitFailed,
                               QStringLiteral("the running program could not save its settings "
                                              "and runs on; it shows why")};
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
