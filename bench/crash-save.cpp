// SPDX-License-Identifier: GPL-3.0-or-later
// Kills the settings window with SIGKILL at random moments while it saves, again and
// again, and checks after each kill what a user would find at the next start.
//
//   crash-save save FOLDER         the saver: the real settings window with its files in
//                                  FOLDER, pressing OK in a loop; each save writes a new
//                                  generation g into the colour, the list index, the
//                                  filter, the minutes and the window position
//   crash-save start FOLDER        a restart: the program's start-up on FOLDER, then its end
//   crash-save run FOLDER KILLS [--fill]
//                                  the driver: starts the saver, kills it, checks; with
//                                  --fill it fills FOLDER's file system before each start
//                                  so that the saves run out of space now and then; at
//                                  the end it counts the temporary files the kills left
//                                  and those still there after one more start
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringList>

#include <poll.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "app/Hintergrundbildeinstellungsform.h"
#include "app/TrayProgram.h"
#include "settings/AppPaths.h"
#include "wallpaper/Colour.h"
#include "widgets/ColourButton.h"
#include "widgets/NumericEdit.h"

namespace {

constexpr int kListEntries = 3000;

void Say(const char* format, long long value, const char* text = "") {
    std::printf(format, value, text);
    std::fflush(stdout);
}

// ---- the saver -----------------------------------------------------------------------

void PointAppPathsAt(const QString& folder) {
    AppPathSet paths;
    paths.settingsFolder = folder + "/";
    paths.settingsFile = folder + "/motivkarussell.ini";
    paths.exeFolder = folder + "/";
    paths.exeName = QStringLiteral("motivkarussell");
    paths.tempFolder = QDir::tempPath() + "/";
    SetAppPathsForTesting(paths);
}

void ShowGeneration(Thintergrundbildeinstellungen& window, long long g) {
    window.findChild<ColourButton*>()->setColour(ColourToQColor(quint32(g & 0xFFFFFF)));
    window.findChild<QLineEdit*>(QStringLiteral("filter"))
        ->setText(QStringLiteral("*.jpg;*.%1").arg(g));
    window.findChild<NumericEdit*>(QStringLiteral("Minuten"))->setValue(double(g));
    window.move(int(g % 1000), 0);
}

// The saver, or with `loop` false the start-up alone.
int Save(const QString& folder, bool loop, int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PointAppPathsAt(folder);
    QApplication application(argc, argv);
    ProgramServices services = DefaultProgramServices();
    services.Core.ApplyWallpaper = [](const QString&, quint32, int, int) {};
    services.TrayAvailable = [] { return true; };
    services.Arguments.clear();
    TrayProgram program(services);
    program.Start();
    if (!loop) return 0;
    Thintergrundbildeinstellungen& window = program.EnsureWindow();
    long long g = QColorToColour(window.findChild<ColourButton*>()->colour()) & 0xFFFFFF;
    Say("ready %lld\n", g);
    for (;;) {
        ++g;
        ShowGeneration(window, g);
        Say("saving %lld\n", g);
        try {
            window.Okbutclick();
            Say("saved %lld\n", g);
        } catch (const std::exception& error) {
            Say("failed %lld %s\n", g, error.what());
        }
    }
}

// ---- the driver ----------------------------------------------------------------------

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings file as the program writes it: "[section]" and "key=value" lines, each
// section closed by an empty line, every line ending in CR LF. Empty when it is not.
std::optional<std::map<QString, QString>> ParseSettings(const QByteArray& bytes) {
    if (!bytes.endsWith("\r\n\r\n")) return std::nullopt;
    std::map<QString, QString> values;
    QString section;
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    for (QByteArray line : lines) {
        if (!line.endsWith('\r')) return std::nullopt;
        line.chop(1);
        if (line.isEmpty()) {
            section.clear();
        } else if (line.startsWith('[') && line.endsWith(']')) {
            section = QString::fromUtf8(line.mid(1, line.size() - 2));
        } else if (line.contains('=') && !section.isEmpty()) {
            const qsizetype at = line.indexOf('=');
            values[section + "/" + QString::fromUtf8(line.left(at))] =
                QString::fromUtf8(line.mid(at + 1));
        } else {
            return std::nullopt;
        }
    }
    return values;
}

// The one generation all saved values belong to; -1 when they disagree, -2 when the
// file is damaged or incomplete.
long long GenerationOf(const QByteArray& bytes) {
    const auto values = ParseSettings(bytes);
    if (!values) return -2;
    const auto value = [&](const char* key) {
        const auto found = values->find(QString::fromLatin1(key));
        return found == values->end() ? QString() : found->second;
    };
    if (value("Check/WroteSuccesful") != "1" ||
        value("hintergrundbildeinstellungen/SektionVorhanden") != "1")
        return -2;
    const long long g = value("Hintergrund/Farbe").toLongLong();
    const bool agree =
        value("hintergrundbildeinstellungen/filter") == QString("*.jpg;*.%1").arg(g) &&
        value("hintergrundbildeinstellungen/Minuten") == QString::number(g) &&
        value("hintergrundbildeinstellungen/Left") == QString::number(g % 1000);
    return agree ? g : -1;
}

struct Counts {
    int kills = 0;
    int duringStartUp = 0;
    long long saved = 0;
    long long failed = 0;
    int torn = 0;
    int mixed = 0;
    int lost = 0;
    int failedChanged = 0;  // a save that failed but left new values
    int backupDamaged = 0;
    int listDamaged = 0;
};

struct Saver {
    pid_t pid = -1;
    int out = -1;
    std::string pending;
    long long ready = -1;
    long long lastSaved = -1;
    long long lastSaving = -1;
    long long lastFailed = -1;
    long long saved = 0;
    long long failed = 0;

    // Reads what the saver said; waits up to timeoutMs for something.
    void Take(int timeoutMs) {
        pollfd entry{out, POLLIN, 0};
        while (poll(&entry, 1, timeoutMs) > 0) {
            char buffer[4096];
            const ssize_t got = read(out, buffer, sizeof buffer);
            if (got <= 0) return;
            pending.append(buffer, std::size_t(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                long long g = 0;
                char word[16] = {};
                if (std::sscanf(line.c_str(), "%15s %lld", word, &g) != 2) continue;
                const std::string kind = word;
                if (kind == "ready") ready = g;
                if (kind == "saving") lastSaving = g;
                if (kind == "saved") lastSaved = g, ++saved;
                if (kind == "failed") lastFailed = g, ++failed;
            }
            timeoutMs = 0;
        }
    }
};

Saver StartSaver(const char* self, const QString& folder, const char* mode = "save") {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::exit(2);
    Saver saver;
    saver.pid = fork();
    if (saver.pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        const QByteArray target = QFile::encodeName(folder);
        execl(self, self, mode, target.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    saver.out = pipeFds[0];
    return saver;
}

long long FreeBytes(const QString& folder) {
    struct statvfs info {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0) return 0;
    return (long long)(info.f_bavail) * (long long)(info.f_frsize);
}

// Leaves about `free` bytes free on the folder's file system.
void Fill(const QString& folder, long long free) {
    const QString filler = folder + "/filler";
    QFile::remove(filler);
    const long long size = FreeBytes(folder) - free;
    QFile file(filler);
    if (size <= 0 || !file.open(QIODevice::WriteOnly)) return;
    const QByteArray block(4096, 'f');
    for (long long written = 0; written < size; written += block.size())
        if (file.write(block.constData(), std::min<long long>(block.size(), size - written)) <= 0)
            break;
}

void WriteList(const QString& path) {
    QByteArray bytes;
    for (int i = 0; i < kListEntries; ++i)
        bytes += QStringLiteral("/home/user/Bilder/Urlaub %1/IMG_%2.jpg\r\n")
                     .arg(i / 100)
                     .arg(i)
                     .toUtf8();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// A timed run mode (its timer never fires: the saver runs no event loop), so that the
// list file is read at start, and an empty picture folder should it rescan.
void WriteFirstSettings(const QString& folder) {
    QDir().mkpath(folder + "/pictures");
    QFile file(folder + "/motivkarussell.ini");
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(
        QStringLiteral("[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\nOptionen=3\r\n"
                       "usedateiliste=1\r\nverzeichnis=%1/pictures/\r\n\r\n"
                       "[Check]\r\nWroteSuccesful=1\r\n\r\n")
            .arg(folder)
            .toUtf8());
}

int Run(const char* self, const QString& folder, int kills, bool fill) {
    QDir().mkpath(folder);
    const QString settings = folder + "/motivkarussell.ini";
    const QString backup = folder + "/motivkarussell.bak";
    const QString list = folder + "/Wallpaper.list";
    WriteList(list);
    WriteFirstSettings(folder);
    QFile::remove(backup);
    std::mt19937 random(12345);

    // A first complete save, so that every later start finds its files.
    {
        Saver saver = StartSaver(self, folder);
        while (saver.lastSaved < 2) saver.Take(1000);
        kill(saver.pid, SIGKILL);
        waitpid(saver.pid, nullptr, 0);
        close(saver.out);
    }
    // As the next start would make it: the first backup holds saved values too.
    QFile::remove(backup);
    QFile::copy(settings, backup);
    const QByteArray listBytes = ReadAll(list);
    const long long needed = ReadAll(settings).size() + listBytes.size();

    Counts counts;
    using Clock = std::chrono::steady_clock;
    Clock::duration startUp = std::chrono::milliseconds(100);  // from start to "ready", averaged
    for (int round = 0; round < kills; ++round) {
        if (fill) Fill(folder, std::uniform_int_distribution<long long>(0, 2 * needed)(random));
        Saver saver = StartSaver(self, folder);
        // One kill in five falls into the start-up (where the backup is refreshed), the
        // others into the saves.
        const auto started = Clock::now();
        if (random() % 5 == 0) {
            std::this_thread::sleep_for(startUp * (random() % 1000) / 1000);
        } else {
            while (saver.ready < 0) saver.Take(1000);
            startUp = (startUp * 7 + (Clock::now() - started)) / 8;
            const auto until = Clock::now() + std::chrono::microseconds(random() % 40000);
            while (Clock::now() < until) saver.Take(1);
        }
        kill(saver.pid, SIGKILL);
        waitpid(saver.pid, nullptr, 0);
        saver.Take(0);
        close(saver.out);

        QFile::remove(folder + "/filler");  // room for the repairs below
        ++counts.kills;
        counts.duringStartUp += saver.ready < 0;
        counts.saved += saver.saved;
        counts.failed += saver.failed;
        const long long g = GenerationOf(ReadAll(settings));
        if (g == -2) ++counts.torn;
        if (g == -1) ++counts.mixed;
        if (g >= 0 && g < saver.lastSaved) ++counts.lost;
        if (g >= 0 && saver.lastFailed >= 0 && saver.lastFailed == saver.lastSaving &&
            g == saver.lastFailed)
            ++counts.failedChanged;
        if (QFile::exists(backup) && GenerationOf(ReadAll(backup)) < 0) ++counts.backupDamaged;
        if (ReadAll(list) != listBytes) ++counts.listDamaged;
        if (g < 0 || ReadAll(list) != listBytes) {
            // Start the next round from sound files again.
            WriteFirstSettings(folder);
            QFile file(list);
            if (file.open(QIODevice::WriteOnly)) file.write(listBytes);
        }
    }
    // The temporary files of the saves a kill cut short, and those a start leaves of them.
    const auto leftovers = [&folder] {
        return (long long)QDir(folder)
            .entryList({"motivkarussell.ini.*", "motivkarussell.bak.*", "Wallpaper.list.*"},
                       QDir::Files)
            .size();
    };
    const long long leftByKills = leftovers();
    {
        Saver restart = StartSaver(self, folder, "start");
        waitpid(restart.pid, nullptr, 0);
        close(restart.out);
    }
    const long long leftAfterRestart = leftovers();

    std::printf("%-34s %d (%d during start-up)\n", "kills", counts.kills, counts.duringStartUp);
    std::printf("%-34s %lld\n", "saves completed", counts.saved);
    std::printf("%-34s %lld\n", "saves refused with an error", counts.failed);
    std::printf("%-34s %d\n", "settings file torn", counts.torn);
    std::printf("%-34s %d\n", "settings file old and new mixed", counts.mixed);
    std::printf("%-34s %d\n", "settings file lost a save", counts.lost);
    std::printf("%-34s %d\n", "failed save changed the file", counts.failedChanged);
    std::printf("%-34s %d\n", "backup damaged", counts.backupDamaged);
    std::printf("%-34s %d\n", "list file damaged", counts.listDamaged);
    std::printf("%-34s %lld\n", "temporary files left by the kills", leftByKills);
    std::printf("%-34s %lld\n", "temporary files after a restart", leftAfterRestart);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "save" || mode == "start")
        return Save(QString::fromLocal8Bit(argv[2]), mode == "save", argc, argv);
    if (mode == "run" && argc > 3) {
        const bool fill = argc > 4 && std::string(argv[4]) == "--fill";
        return Run(argv[0], QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), fill);
    }
    std::fprintf(stderr, "usage: %s save FOLDER | start FOLDER | run FOLDER KILLS [--fill]\n",
                 argv[0]);
    return 2;
}
