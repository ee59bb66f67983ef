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
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scan/StringList.h"
#include "settings/ListFile.h"

namespace {

using Clock = std::chrono::steady_clock;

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

double Milliseconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Report(const char* what, double program, double baseline) {
    const double ratio = program / baseline;
    std::printf("%-5s program %8.2f ms   baseline %8.2f ms   ratio %.2f   (goal <= 1.50: %s)\n",
                what, program, baseline, ratio, ratio <= 1.5 ? "met" : "missed");
}

int Usage() {
    std::fprintf(stderr, "usage: listfile [--entries N] [--rounds N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int entries = 100000;
    int rounds = 9;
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
    const std::string baselinePath = QFile::encodeName(baselineFile).toStdString();

    StringList list;
    for (const QString& path : RealisticPaths(entries)) list.Add(path);
    TextEncoding encoding = TextEncoding::Utf8;
    SaveListFile(programFile, list, encoding);
    QFile::copy(programFile, baselineFile);
    std::printf("%d entries, %lld bytes, median of %d rounds\n", entries,
                static_cast<long long>(QFile(programFile).size()), rounds);

    std::vector<std::string> lines;
    const auto baselineLoad = [&] {
        lines.clear();
        std::ifstream in(baselinePath, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
    };
    const auto programLoad = [&] {
        StringList loaded;
        LoadListFile(programFile, loaded, encoding);
        if (loaded.Count() != entries) std::abort();
    };
    const auto baselineSave = [&] {
        std::ofstream out(baselinePath, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) out << line << '\n';
    };
    const auto programSave = [&] { SaveListFile(programFile, list, encoding); };

    // Rounds alternate between the two, so a busy machine slows both alike.
    std::vector<double> times[4];
    for (int round = 0; round < rounds; ++round) {
        times[0].push_back(Milliseconds(baselineLoad));
        times[1].push_back(Milliseconds(programLoad));
        times[2].push_back(Milliseconds(baselineSave));
        times[3].push_back(Milliseconds(programSave));
    }
    Report("load", Median(times[1]), Median(times[0]));
    Report("save", Median(times[3]), Median(times[2]));
    return 0;
}
