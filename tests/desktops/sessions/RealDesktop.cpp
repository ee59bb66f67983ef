// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktops/sessions/RealDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <utility>
#include <vector>

#include "support/QtPrinting.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;

// The settings window's values.
enum Stretch { NotStretched = 0, FillDesktop = 2 };
enum Alignment { AlignCentre = 2, AlignTile = 3 };

// A picture of four quadrants, 64 × 48, small enough to sit inside every screen.
QImage Quadrants(QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight) {
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool right = x >= 32;
            picture.setPixel(
                x, y, y < 24 ? (right ? topRight : topLeft) : (right ? bottomRight : bottomLeft));
        }
    }
    return picture;
}

struct Sample {
    QPoint at;
    QRgb colour;
};

// The quadrants' middles of the picture placed with its top-left corner at `origin`.
void AddQuadrants(std::vector<Sample>& samples, const QImage& picture, QPoint origin) {
    for (const QPoint inside : {QPoint(16, 12), QPoint(48, 12), QPoint(16, 36), QPoint(48, 36)}) {
        samples.push_back({origin + inside, picture.pixel(inside)});
    }
}

// The tile whose top-left corner is nearest before `at`, of tiles from `origin`.
QPoint TileBefore(QPoint at, QPoint origin, QSize tile) {
    const auto before = [](int at, int origin, int size) {
        return at - ((at - origin) % size + size) % size;
    };
    return {before(at.x(), origin.x(), tile.width()), before(at.y(), origin.y(), tile.height())};
}

// Pixels that tell the placement apart, away from desktop icons at the top left, panels
// at the bottom and the borders between quadrants.
std::vector<Sample> ExpectedSamples(const QImage& picture, Shown shown, QRgb colour, QSize screen,
                                    QPoint tileOrigin) {
    const int sw = screen.width();
    const int sh = screen.height();
    const int w = picture.width();
    const int h = picture.height();
    std::vector<Sample> samples;
    switch (shown) {
        case Shown::Centred: {
            // The bitmap is one screen wide and one picture high: the colour fills the
            // band beside the picture, and the desktop's colour the rows above and below.
            const QPoint origin((sw - w) / 2, (sh - h) / 2);
            AddQuadrants(samples, picture, origin);
            samples.push_back({QPoint(sw * 7 / 8, origin.y() + h / 2), colour});
            samples.push_back({QPoint(sw * 7 / 8, sh / 8), colour});
            samples.push_back({QPoint(sw / 2, sh * 7 / 8), colour});
            break;
        }
        case Shown::Stretched:
            for (const QPoint at : {QPoint(sw / 4, sh / 4), QPoint(sw * 3 / 4, sh / 4),
                                    QPoint(sw / 4, sh * 3 / 4), QPoint(sw * 3 / 4, sh * 3 / 4)}) {
                samples.push_back({at, picture.pixel(at.x() * w / sw, at.y() * h / sh)});
            }
            break;
        case Shown::Tiled:
            // One tile in the middle, one towards the bottom right.
            for (const QPoint at : {QPoint(sw / 2, sh / 2), QPoint(sw * 3 / 4, sh * 3 / 4)}) {
                AddQuadrants(samples, picture, TileBefore(at, tileOrigin, picture.size()));
            }
            break;
    }
    return samples;
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3;
}

QString Hex(QRgb colour) {
    return QColor(colour).name();
}

// What differs between the screen, its top-left corner at `origin`, and the samples; empty
// when they agree.
QString Mismatches(const QImage& screen, const std::vector<Sample>& samples, QPoint origin) {
    if (screen.isNull()) return "no screenshot";
    QString text;
    for (const Sample& sample : samples) {
        const QPoint at = sample.at - origin;
        if (!screen.valid(at)) {
            text += QString(" (%1,%2) is off the screen;").arg(sample.at.x()).arg(sample.at.y());
            continue;
        }
        const QRgb seen = screen.pixel(at);
        if (!Near(seen, sample.colour)) {
            text += QString(" (%1,%2) is %3, not %4;")
                        .arg(sample.at.x())
                        .arg(sample.at.y())
                        .arg(Hex(seen), Hex(sample.colour));
        }
    }
    return text;
}

// The settings file's colour: 0x00BBGGRR.
QString StoredColour(QRgb colour) {
    return QString::number(qRed(colour) | qGreen(colour) << 8 | qBlue(colour) << 16);
}

QStringList ApplyArguments(const Change& change) {
    const int stretch = change.shown == Shown::Stretched ? FillDesktop : NotStretched;
    const int alignment = change.shown == Shown::Tiled ? AlignTile : AlignCentre;
    return {change.picture->file, QString::number(stretch), QString::number(alignment),
            StoredColour(change.colour)};
}

struct ProcessCount {
    bool traced = false;  // the record starts with apply-once and shows its threads
    int processes = 0;
};

// What strace -f -e trace=process recorded: the processes created (by fork, vfork, or a
// clone that makes no thread), which includes every program started.
ProcessCount StartedProcesses(const QString& record) {
    const QStringList lines = record.split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || !lines.first().contains("execve(") ||
        !lines.first().contains("apply-once") || !lines.first().endsWith("= 0")) {
        return {};
    }
    ProcessCount count;
    for (const QString& line : lines.mid(1)) {
        const QString call = line.mid(line.indexOf(' ')).trimmed();
        const bool creates = call.startsWith("fork(") || call.startsWith("vfork(") ||
                             call.startsWith("clone(") || call.startsWith("clone3(");
        if (!creates) continue;
        if (call.contains("CLONE_THREAD"))
            count.traced = true;
        else
            ++count.processes;
    }
    return count;
}

// A part's log or another file of the session, whole.
QString FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

RealDesktop::RealDesktop()
    : first{Quadrants(qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)), {}},
      second{Quadrants(qRgb(255, 255, 0), qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 128, 0)),
             {}} {}

void RealDesktop::Begin(std::unique_ptr<DesktopSession> started) {
    session = std::move(started);
    bin = session->Folder("bin");
    ASSERT_TRUE(QFile::copy(MK_APPLY_ONCE, bin + "/apply-once"));
    session->GiveToUser(bin + "/apply-once");
    const QString folder = session->Folder("pictures");
    first.file = folder + "/first.png";
    second.file = folder + "/second.png";
    for (const Picture* picture : {&first, &second}) {
        ASSERT_TRUE(picture->image.save(picture->file, "PNG"));
        session->GiveToUser(picture->file);
    }
}

void RealDesktop::Apply(const Change& change) {
    QString errors;
    ASSERT_EQ(session->Run(bin + "/apply-once", ApplyArguments(change), &errors), 0)
        << errors.toStdString();
}

void RealDesktop::ExpectOneWriteAndNoProcess(const Change& change) {
    SCOPED_TRACE(change.what);
    const QString writes = "dconf-writes";
    session->Launch("dbus-monitor",
                    {"--session", "type=method_call,interface=ca.desrt.dconf.Writer"}, writes);
    // The monitor is ready once the bus has made it one (it then loses its name).
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return FileText(session->LogFile(writes)).contains("member=NameLost"); }, 10s));

    const QString record = session->Folder("trace") + "/apply-once.strace";
    QString errors;
    ASSERT_EQ(session->Run("strace",
                           QStringList{"-f", "-qq", "-e", "trace=process", "-o", record,
                                       bin + "/apply-once"} +
                               ApplyArguments(change),
                           &errors),
              0)
        << errors.toStdString();
    const ProcessCount started = StartedProcesses(FileText(record));
    ASSERT_TRUE(started.traced) << "strace did not follow apply-once:\n"
                                << FileText(record).toStdString();
    EXPECT_EQ(started.processes, 0) << FileText(record).toStdString();

    const auto changes = [&] { return FileText(session->LogFile(writes)).count("member=Change"); };
    EXPECT_TRUE(testsupport::WaitFor([&] { return changes() > 0; }, 10s));
    ExpectShown(change);
    EXPECT_EQ(changes(), 1);
}

namespace {

// Waits for the screen to show the samples `expected` gives for its size; on failure the
// screenshot is kept. Returns the milliseconds until the first look that saw them began.
qint64 ExpectSamples(DesktopSession& session, const char* what,
                     const std::function<std::vector<Sample>(QSize)>& expected) {
    QImage screen;
    QString mismatches;
    QElapsedTimer clock;
    clock.start();
    qint64 lookBegan = 0;
    const bool shown = testsupport::WaitFor(
        [&] {
            lookBegan = clock.elapsed();
            screen = session.Screenshot();
            mismatches = screen.isNull() ? "no screenshot"
                                         : Mismatches(screen, expected(screen.size()),
                                                      session.ScreenshotOrigin());
            return mismatches.isEmpty();
        },
        20s);
    if (shown) return lookBegan;
    const QString kept = QDir::temp().filePath(
        QString("motivkarussell-%1-%2.png")
            .arg(QString(::testing::UnitTest::GetInstance()->current_test_info()->name())
                     .replace('/', '-'),
                 QString(what).replace(' ', '-')));
    screen.save(kept);
    ADD_FAILURE() << what << ":" << mismatches.toStdString() << " (screen in " << kept.toStdString()
                  << ")\n"
                  << session.EndedParts().toStdString();
    return -1;
}

// A sample in the middle of the rows above the left monitor, outside both.
constexpr QPoint kOutside(DesktopSession::kLeftMonitor.width() / 2,
                          DesktopSession::kLeftMonitor.top() / 2);

}  // namespace

void RealDesktop::ExpectShown(const Change& change) {
    ExpectSamples(*session, change.what, [&](QSize screen) {
        return ExpectedSamples(change.picture->image, change.shown, change.colour, screen,
                               session->TileOrigin(screen, change.picture->image.size()));
    });
}

void RealDesktop::ApplyOnMonitors(const MonitorsChange& change) {
    const Change left{change.what, change.left, change.shown, change.colour};
    QString errors;
    ASSERT_EQ(
        session->Run(bin + "/apply-once", ApplyArguments(left) << change.right->file, &errors), 0)
        << errors.toStdString();
}

void RealDesktop::ExpectShownOnMonitors(const MonitorsChange& change, Outside outside,
                                        bool rightShown) {
    std::vector<MonitorPicture> monitors = {{DesktopSession::kLeftMonitor, change.left}};
    if (rightShown) monitors.emplace_back(DesktopSession::kRightMonitor, change.right);
    ExpectPicturesOn(monitors, change.what, change.shown, change.colour, outside);
}

qint64 RealDesktop::ExpectPicturesOn(const std::vector<MonitorPicture>& monitors, const char* what,
                                     Shown shown, QRgb colour, Outside outside) {
    const qint64 shownAfterMs = ExpectSamples(*session, what, [&](QSize) {
        std::vector<Sample> samples;
        for (const auto& [monitor, picture] : monitors) {
            for (const Sample& sample :
                 ExpectedSamples(picture->image, shown, colour, monitor.size(),
                                 session->TileOrigin(monitor.size(), picture->image.size()))) {
                samples.push_back({sample.at + monitor.topLeft(), sample.colour});
            }
        }
        if (outside != Outside::Unchecked) {
            samples.push_back({kOutside, outside == Outside::Black ? qRgb(0, 0, 0) : colour});
        }
        return samples;
    });
    const QString programOutput = FileText(session->LogFile("motivkarussell"));
    if (shownAfterMs < 0 && !programOutput.isEmpty())
        ADD_FAILURE() << "the program wrote: " << programOutput.toStdString();
    return shownAfterMs;
}

void RealDesktop::StartProgram(bool pictureForEachMonitor) {
    for (const char* copied : {MK_PROGRAM, MK_SNI_WATCHER}) {
        const QString file = bin + "/" + QFileInfo(copied).fileName();
        ASSERT_TRUE(QFile::copy(copied, file));
        session->GiveToUser(file);
    }
    const QString settings = bin + "/motivkarussell.ini";
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Hintergrund]\r\nFarbe=" + StoredColour(kTeal).toUtf8() +
               "\r\n\r\n[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\nOptionen=1\r\n"
               "strecken=0\r\nbildoptionen=2\r\nSequentiell=1\r\nSortieren=1\r\nverzeichnis=" +
               QFileInfo(first.file).path().toUtf8() + "/\r\nEigenesBildJeBildschirm=" +
               (pictureForEachMonitor ? "1" : "0") + "\r\n\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n");
    file.close();
    session->GiveToUser(settings);

    session->Launch(bin + "/sni_watcher", {}, "sni_watcher");
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return FileText(session->LogFile("sni_watcher")).contains("ready"); }, 20s))
        << FileText(session->LogFile("sni_watcher")).toStdString();
    session->Launch(bin + "/motivkarussell", {}, "motivkarussell");
    // In the tray, so no window covers the desktop.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return FileText(session->LogFile("sni_watcher")).contains("item "); }, 20s))
        << FileText(session->LogFile("motivkarussell")).toStdString();
}

QString RealDesktop::SettingsFileText() const {
    return FileText(bin + "/motivkarussell.ini");
}

bool RealDesktop::QuitProgram() {
    QString errors;
    const int status = session->Run(bin + "/motivkarussell", {"-quit"}, &errors);
    EXPECT_EQ(status, 0) << errors.toStdString();
    return status == 0;
}

void RealDesktop::ShowEveryChangeOnMonitors(Outside outside) {
    const MonitorsChange changes[] = {
        {"centred", &first, &second, Shown::Centred, kTeal},
        {"stretched", &second, &first, Shown::Stretched, kTeal},
        {"tiled", &first, &second, Shown::Tiled, kTeal},
        {"centred in purple", &second, &first, Shown::Centred, kPurple},
    };
    for (const MonitorsChange& change : changes) {
        SCOPED_TRACE(change.what);
        ApplyOnMonitors(change);
        if (HasFatalFailure()) return;
        ExpectShownOnMonitors(change, outside);
    }
}

void RealDesktop::ApplyAndExpect(const Change& change) {
    SCOPED_TRACE(change.what);
    Apply(change);
    if (!HasFatalFailure()) ExpectShown(change);
}

void RealDesktop::ShowEveryChange() {
    const Change changes[] = {
        {"centred", &first, Shown::Centred, kTeal},
        {"stretched", &first, Shown::Stretched, kTeal},
        {"tiled", &first, Shown::Tiled, kTeal},
        {"second picture", &second, Shown::Tiled, kTeal},
        {"second picture centred", &second, Shown::Centred, kTeal},
        {"colour alone", &second, Shown::Centred, kPurple},
    };
    for (const Change& change : changes) ApplyAndExpect(change);
}
