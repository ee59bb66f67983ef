#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a start of the program asks for besides starting. A running copy carries out
// Next, Show and Quit for a second start; Help and Version are answered at once.
enum class ProgramCommand { Next, Show, Quit, Help, Version };

// The commands among a start's arguments (program path excluded), in their order:
// "-next" or "--next", letters in any case, and so on. Any other argument is none.
QList<ProgramCommand> ProgramCommands(const QStringList& arguments);

// What "--help" prints.
QString UsageText();

// What "--version" prints: the program's name and its compiled file version.
QString VersionLine();
