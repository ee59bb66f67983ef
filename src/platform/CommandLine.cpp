// SPDX-License-Identifier: GPL-3.0-or-later
#include <QString>

#include "platform/Process.h"

namespace platform {
namespace {

// Quoted as Windows programs quote an argument for CommandLineToArgvW and the MSVC runtime.
void AppendArgument(QString& line, const QString& argument) {
    const bool quote = argument.isEmpty() || argument.contains(u' ') || argument.contains(u'\t') ||
                       argument.contains(u'"');
    if (!quote) {
        line += argument;
        return;
    }
    line += u'"';
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
        } else {
            // Backslashes count only before a quote: doubled there, plus one for the quote.
            if (c == u'"') line += QString(backslashes + 1, u'\\');
            backslashes = 0;
        }
        line += c;
    }
    line += QString(backslashes, u'\\');  // so that the closing quote stays a quote
    line += u'"';
}

}  // namespace

std::u16string JoinCommandLine(const std::vector<std::string>& arguments) {
    QString line;
    for (const std::string& argument : arguments) {
        if (&argument != &arguments.front()) line += u' ';
        AppendArgument(line, QString::fromLocal8Bit(argument.data(), qsizetype(argument.size())));
    }
    return line.toStdU16String();
}

}  // namespace platform
