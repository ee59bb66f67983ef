// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "WallpaperTestSupport.h"
#include "wallpaper/ApplyWallpaper.h"

namespace {

// Changing to any file of up to 1 MB takes less memory than this at its peak.
constexpr long kPeakLimitKib = 300'000'000 / 1024;

constexpr int kHuge = 16384;

// A file claiming a picture it lacks the data of takes less than this.
constexpr long kSmallPeakKib = 100'000'000 / 1024;

// An 8 × 8 PNG whose header claims `width` × `height`; a palette one when `palette`, an
// interlaced one when `interlaced`.
QByteArray PngClaiming(int width, int height, bool palette, bool interlaced = false) {
    QImage tiny(8, 8, QImage::Format_RGB32);
    if (palette) {
        // More than 16 colours, so that the palette takes a byte a pixel.
        tiny = QImage(8, 8, QImage::Format_Indexed8);
        tiny.setColorCount(64);
        for (int i = 0; i < 64; ++i) {
            tiny.setColor(i, qRgb(i * 4, 255 - i * 4, i));
            tiny.setPixel(i % 8, i / 8, uint(i));
        }
    } else {
        tiny.fill(Qt::gray);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!tiny.save(&buffer, "png")) return {};
    // IHDR follows the 8-byte signature: length, type, width, height, ..., CRC of type and data.
    constexpr int kType = 12, kData = 16, kCrc = 29;
    qToBigEndian<quint32>(quint32(width), bytes.data() + kData);
    qToBigEndian<quint32>(quint32(height), bytes.data() + kData + 4);
    bytes[kData + 12] = char(interlaced);
    const auto* chunk = reinterpret_cast<const Bytef*>(bytes.constData() + kType);
    qToBigEndian<quint32>(quint32(crc32(0, chunk, kCrc - kType)), bytes.data() + kCrc);
    return bytes;
}

// A GIF of one black pixel on a logical screen of `width` × `height`.
QByteArray GifClaiming(int width, int height) {
    QByteArray bytes("GIF89a");
    const auto appendSize = [&] {
        for (int length : {width, height}) {
            bytes.append(char(length & 0xFF));
            bytes.append(char(length >> 8));
        }
    };
    appendSize();
    bytes.append("\x80\x00\x00", 3);              // a global table of two colours
    bytes.append("\x00\x00\x00\xFF\xFF\xFF", 6);  // black, white
    bytes.append("\x2C\x00\x00\x00\x00", 5);      // an image at the top left corner
    appendSize();
    bytes.append("\x00\x02\x02\x44\x01\x00\x3B", 7);  // clear, 0, end; the trailer
    return bytes;
}

struct HugeClaim {
    const char* name;
    const char* fileName;
    std::function<QByteArray()> bytes;
    bool decodes;  // else refused with the error of a picture that cannot be read
    long peakLimitKib = kPeakLimitKib;
};

const HugeClaim kClaims[] = {
    {"progressiveJpeg", "huge.jpg", [] { return JpegClaiming(kHuge, kHuge, true); }, false},
    // Its coefficients take just under the decoder's bound; the missing scans are grey.
    {"progressiveJpegWithinBound", "large.jpg", [] { return JpegClaiming(8000, 8000, true); },
     true},
    {"baselineJpeg", "huge.jpg", [] { return JpegClaiming(kHuge, kHuge); }, true},
    {"colourPng", "huge.png", [] { return PngClaiming(kHuge, kHuge, false); }, false},
    {"palettePng", "huge.png", [] { return PngClaiming(kHuge, kHuge, true); }, false},
    // Its passes before the last would take more than the bound.
    {"interlacedPng", "huge.png", [] { return PngClaiming(kHuge, kHuge, false, true); }, false},
    // Its passes fit the bound; the memory they take follows the data, which is missing.
    {"interlacedPngWithinBound", "large.png", [] { return PngClaiming(8000, 8000, false, true); },
     false, kSmallPeakKib},
    {"gif", "large.gif", [] { return GifClaiming(12000, 12000); }, false},
};

struct ChildRun {
    bool exited = false;
    std::string error;  // what the child reported
    long peakKib = 0;   // the most the child held above what it held at the fork
};

// A field of /proc/self/status in KiB, or -1.
long StatusKib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ':', 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// The process's peak resident size, set back to what it holds now; -1 when Linux refuses.
long ResetPeakKib() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return clearRefs ? StatusKib("VmHWM") : -1;
}

// Runs `body` in a forked child. A child starts with its parent's peak and pages, so it
// measures from what it holds at the fork: the peak is then the body's own, whatever ran
// before it in this process.
ChildRun RunInChild(const std::function<std::string()>& body) {
    ChildRun run;
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const long atFork = ResetPeakKib();
        if (atFork < 0) _exit(4);
        const std::string error = body();
        const std::string text = std::to_string(StatusKib("VmHWM") - atFork) + '\n' + error;
        _exit(write(channel[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 3);
    }
    close(channel[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(channel[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (run.exited) {
        const size_t end = text.find('\n');
        run.peakKib = std::stol(text.substr(0, end));
        run.error = text.substr(end + 1);
    }
    return run;
}

// The peak is the child's own, whatever ran before it: what the test process holds at the
// fork does not count, and what the child takes does.
TEST(ChildPeak, CountsWhatTheChildTakesAndNotWhatTheParentHolds) {
    const std::vector<char> held(400'000'000, 1);  // written, so resident
    constexpr size_t kTaken = 200'000'000;
    const ChildRun idle = RunInChild([] { return std::string(); });
    const ChildRun taking = RunInChild([] {
        const std::vector<char> taken(kTaken, 1);
        return std::string(taken.back() == 1 ? "" : "lost");
    });
    ASSERT_TRUE(idle.exited);
    ASSERT_TRUE(taking.exited);
    EXPECT_EQ(taking.error, "");
    EXPECT_LT(idle.peakKib, kSmallPeakKib);
    EXPECT_GT(taking.peakKib, long(kTaken / 1024) * 9 / 10);
    EXPECT_EQ(held.back(), 1);
}

class HugeClaimTest : public WallpaperTest, public ::testing::WithParamInterface<HugeClaim> {};

// A file of a few hundred bytes claiming a huge picture is refused before its decoder
// takes the memory, or decoded within the bound.
TEST_P(HugeClaimTest, PeakMemoryStaysBelowTheBound) {
    const HugeClaim& claim = GetParam();
    const QByteArray bytes = claim.bytes();
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_LT(bytes.size(), 1000);
    const QString path = WriteFile(claim.fileName, bytes);

    const ChildRun run = RunInChild([&] {
        try {
            ApplyWallpaper(path, 0x00336699, AlignCentre, KeepAspect);
            return std::string();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
    });
    ASSERT_TRUE(run.exited);
    if (claim.decodes) {
        EXPECT_EQ(run.error, "");
    } else {
        const QString unreadable =
            QString("Die Bilddatei \"%1\" konnte nicht gelesen werden: ").arg(path);
        EXPECT_TRUE(QString::fromStdString(run.error).startsWith(unreadable)) << run.error;
    }
    EXPECT_LT(run.peakKib, claim.peakLimitKib);
}

INSTANTIATE_TEST_SUITE_P(Files, HugeClaimTest, ::testing::ValuesIn(kClaims),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
