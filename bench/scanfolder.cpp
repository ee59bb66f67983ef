// SPDX-License-Identifier: GPL-3.0-or-later
// scanfolder FOLDER FILTER [--sorted]: fills a string list as the image-list scan does,
// prints it to stdout one entry a line and the elapsed milliseconds to stderr.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "scan/FileName.h"
#include "scan/ImageList.h"

int main(int argc, char** argv) {
    const bool sorted = argc == 4 && std::strcmp(argv[3], "--sorted") == 0;
    if (argc != 3 && !sorted) {
        std::fprintf(stderr, "usage: %s FOLDER FILTER [--sorted]\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();

    StringList list(sorted);
    ScanImageList(DecodeFileName(argv[1]), QString::fromUtf8(argv[2]), list);

    // One buffer, one write: the output is part of what is timed.
    QByteArray output;
    output.reserve(list.Count() * 80);
    for (const QString& entry : list.Items()) {
        output += EncodeFileName(entry);
        output += '\n';
    }
    std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
    std::fflush(stdout);

    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "%.1f ms\n", elapsed.count());
    return 0;
}
