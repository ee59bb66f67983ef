// SPDX-License-Identifier: GPL-3.0-or-later
// Loads and saves a list file of realistic image paths with the program's list-file code
// and, in the same run, with a plain baseline: std::getline into a
// std::vector<std::string>, and one buffered std::ofstream. Prints the median times and
// their ratio.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scan/StringList.h"
#include "settings/ListFile.h"

namespace {

// Every field cycles on its own period, so the paths vary the way real folders do. The person and
// the suffix both follow i % 3, the album changes every seven entries, and the year follows i %
// 19. The zero-padded index keeps each path unique. Example for i = 8: people[2], albums[(8/7)%5]
// = albums[1], year 2005 + 8 = 2013, number 20050101 + 296 = 20050397, index "000008",
// suffixes[2]. The umlauts put multi-byte UTF-8 into the file.
QStringList RealisticPaths(int count) {
    const QStringList people = {"anna", "jürgen", "maria"};
    const QStringList albums = {"Urlaub 2019/Italien/Toskana", "Familie/Weihnachten",
                                "Natur/Berge und Seen", "Städte/München", "Hintergründe"};
    const QStringList suffixes = {".jpg", ".jpeg", ".png"};
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        paths.append(QStringLiteral("/home/%1/Bilder/%2/Jahr %3/IMG_%4_%5%6")
                         .arg(people[i % people.size()], albums[(i / 7) % albums.size()])
                         .arg(2005 + i % 19)
                         .arg(20050101 + i * 37 % 9000000)
                         .arg(i, 6, 10, QChar(u'0'))
                         .arg(suffixes[i % suffixes.size()]));
    }
    return paths;
}

struct Sample {
    double wall = 0;  // milliseconds
    double cpu = 0;   // the thread's user and system time: what a busy machine barely moves
};

// Returns the calling thread's CPU time in milliseconds. The clock's zero is arbitrary, so only
// differences between two calls mean anything. Time spent in other threads is not counted.
double CpuNow() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The CPU reading sits inside the wall-clock bracket, so both measure the same single call of
// work.
Sample Measure(const std::function<void()>& work) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = CpuNow();
    work();
    const double cpu = CpuNow() - cpuStart;
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
                .count(),
            cpu};
}

// This is the upper median. With 21 rounds it reads index 10, the 11th of 21 values; with 4 values
// it reads index 2. main ensures rounds > 0, so the vector is never empty here.
double Median(const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& sample : samples) values.push_back(sample.*field);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(const char* what, const std::vector<Sample>& program,
            const std::vector<Sample>& baseline) {
    // Runs once per clock through a pointer to member. The ratio is program over baseline. For
    // example, 12 ms against 9 ms gives 1.33, which meets the goal.
    for (const auto& [clock, field] : {std::pair{"wall", &Sample::wall}, {"cpu", &Sample::cpu}}) {
        const double ours = Median(program, field);
        const double theirs = Median(baseline, field);
        std::printf(
            "%-4s %-4s program %8.2f ms   baseline %8.2f ms   ratio %.2f   (goal <= 1.50: %s)\n",
            what, clock, ours, theirs, ours / theirs, ours / theirs <= 1.5 ? "met" : "missed");
    }
}

// Returns the exit code so that main can return it directly.
int Usage() {
    std::fprintf(stderr, "usage: listfile [--entries N] [--rounds N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int entries = 100000;
    int rounds = 21;
    // An option needs a following value. An unknown word, or an option given last, ends in Usage.
    // Non-numeric values become 0 through atoi and are rejected below.
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--entries") == 0) {
            entries = std::atoi(argv[++i]);
        } else if (i + 1 < argc && std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::atoi(argv[++i]);
        } else {
            return Usage();
        }
    }
    if (entries <= 0 || rounds <= 0) return Usage();

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString programFile = dir.filePath("program.list");
    const QString baselineFile = dir.filePath("baseline.list");
    // Encoded as Qt encodes file names, so std::ifstream and std::ofstream open the same file that
    // QFile::copy wrote.
    const std::string baselinePath = QFile::encodeName(baselineFile).toStdString();

    StringList list;
    // Built once; every programSave writes this same list.
    for (const QString& path : RealisticPaths(entries)) list.Add(path);
    TextEncoding encoding = TextEncoding::Utf8;
    SaveListFile(programFile, list, encoding);
    // The baseline starts from the program's own bytes, so both loads parse identical content.
    QFile::copy(programFile, baselineFile);
    std::printf("%d entries, %lld bytes, median of %d rounds\n", entries,
                static_cast<long long>(QFile(programFile).size()), rounds);

    // Filled by baselineLoad and written back by baselineSave. Each round loads before it saves,
    // so the save never writes an empty vector.
    std::vector<std::string> lines;
    // Both loads fill a new list; the one loaded before is freed within the timing.
    const auto baselineLoad = [&] {
        std::vector<std::string> loaded;
        std::ifstream in(baselinePath, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) loaded.push_back(line);
        lines.swap(loaded);
    };
    const auto programLoad = [&] {
        StringList loaded;
        LoadListFile(programFile, loaded, encoding);
        // A wrong count means the load did not do the work being timed, so the run stops.
        if (loaded.Count() != entries) std::abort();
    };
    const auto baselineSave = [&] {
        std::ofstream out(baselinePath, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) out << line << '\n';
    };
    const auto programSave = [&] { SaveListFile(programFile, list, encoding); };

    // Rounds alternate between the two, so a busy machine slows both alike.
    std::vector<Sample> samples[4];
    // The order within a round matters: baselineSave writes the lines that baselineLoad read
    // earlier in the same round.
    for (int round = 0; round < rounds; ++round) {
        samples[0].push_back(Measure(baselineLoad));
        samples[1].push_back(Measure(programLoad));
        samples[2].push_back(Measure(baselineSave));
        samples[3].push_back(Measure(programSave));
    }
    // Sample sets 1 and 3 are the program, and 0 and 2 are the baseline.
    Report("load", samples[1], samples[0]);
    Report("save", samples[3], samples[2]);
    return 0;
}
