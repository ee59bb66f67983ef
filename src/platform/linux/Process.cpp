// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Process.h"

#include <QFile>

#include <unistd.h>

namespace platform {

std::vector<std::string> ProcessArguments() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray all = file.readAll();
    if (all.endsWith('\0')) all.chop(1);
    std::vector<std::string> arguments;
    for (const QByteArray& argument : all.split('\0')) arguments.push_back(argument.toStdString());
    return arguments;
}

std::u16string ProcessCommandLine() {
    return JoinCommandLine(ProcessArguments());
}

std::uint32_t CurrentProcessId() {
    return std::uint32_t(getpid());
}

}  // namespace platform
