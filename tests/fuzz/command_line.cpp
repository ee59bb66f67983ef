// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line splitter and joiner, and the desktop entry's Exec quoting.
// Joining: the input's pieces between NULs, taken as a second start's arguments, joined
// into one command line split back into exactly those arguments; so do the items any text
// splits into.
// Quoting: the Exec line of a written entry, split by the desktop-entry rules, gives the
// program file and the arguments as Qt splits them. The first NUL separates the program
// file's name from the argument text.
#include <QProcess>
#include <algorithm>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "instance/InstanceCheck.h"
#include "platform/Process.h"
#include "scan/FileAccess.h"
#include "shortcut/Installer.h"
#include "support/DesktopEntry.h"

namespace {

QStringList Split(const QString& text) {
    StringList list;
    SplitCommandLine(text, list);
    return list.Items();
}

QStringList SplitJoined(const std::vector<std::string>& arguments) {
    return Split(QString::fromStdU16String(platform::JoinCommandLine(arguments)));
}

// The value of "Exec=", escapes still in place.
QString ExecValue(const QString& entry) {
    const qsizetype at = entry.indexOf(QStringLiteral("\nExec="));
    if (at < 0) return {};
    const qsizetype end = entry.indexOf(u'\n', at + 1);
    return entry.sliced(at + 6, end - at - 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const QString text = QString::fromUtf8(input.data(), qsizetype(input.size()));
    std::vector<std::string> pieces;
    QStringList decoded;
    for (size_t start = 0; start <= input.size();) {
        const size_t end = std::min(input.find('\0', start), input.size());
        pieces.emplace_back(input.substr(start, end - start));
        decoded << QString::fromLocal8Bit(pieces.back().data(), qsizetype(pieces.back().size()));
        start = end + 1;
    }
    fuzz::Require(SplitJoined(pieces) == decoded, "split(join(args)) == args");

    const QStringList items = Split(text);
    std::vector<std::string> itemBytes;
    for (const QString& item : items) itemBytes.push_back(item.toLocal8Bit().toStdString());
    fuzz::Require(SplitJoined(itemBytes) == items, "split(join(split(text))) == split(text)");

    const qsizetype split = text.indexOf(QChar(0));
    if (split < 0) return 0;
    QString name = text.left(split);
    name.replace(u'/', u'_');
    if (name.isEmpty() || name.startsWith(u'.') || name.toUtf8().size() > 200) return 0;
    static const QString folder = fuzz::ScratchFile("entries");
    CreateFolders(folder);
    const QString target = folder + QStringLiteral("/") + name;
    const QString arguments = text.sliced(split + 1);
    QString entryPath;
    CreateShellShortcut(target, KindAnyFolder, folder, QString(), arguments, QStringLiteral("F"),
                        entryPath);
    const QString entry = QString::fromUtf8(fuzz::ReadScratch(entryPath));
    RemoveFile(entryPath);
    if (entry.isEmpty()) return 0;  // a name the file system refuses
    fuzz::Require(testsupport::ParseExec(ExecValue(entry)) ==
                      QStringList{target} + QProcess::splitCommand(arguments),
                  "split(join(args)) == args for the Exec line");
    return 0;
}
