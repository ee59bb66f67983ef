// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallpaper/ApplyWallpaper.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Memory.h"
#include "platform/Screen.h"
#include "scan/AsciiCase.h"
#include "scan/FileAccess.h"
#include "settings/AppPaths.h"
#include "wallpaper/BitmapFile.h"
#include "wallpaper/Colour.h"
#include "wallpaper/RowReader.h"
#include "wallpaper/Transparency.h"
#include "wallpaper/WallpaperLayout.h"

namespace {

// The largest picture or bitmap handled, in MiB of 32-bit pixels (about 268 million
// pixels): beyond it a broken or hostile file would take the machine into swap.
constexpr int kAllocationLimitMb = 1024;
constexpr qint64 kAllocationLimitBytes = qint64(kAllocationLimitMb) * 1024 * 1024;

// Qt reads QT_IMAGEIO_MAXALLOC once, at the first decode, and lets it override
// setAllocationLimit; pinning it before main keeps the environment from lifting the limit.
[[maybe_unused]] const bool allocationLimitPinned = [] {
    qputenv("QT_IMAGEIO_MAXALLOC", QByteArray::number(kAllocationLimitMb));
    return true;
}();

[[noreturn]] void Fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

// The decoder for a file name's extension (the part from its last dot), compared
// without regard to the case of ASCII letters; empty when none fits.
QByteArray DecoderFormat(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0) return {};
    const QByteArray extension = LowerAsciiLetters(name.mid(dot).toUtf8());
    static const struct {
        const char* extension;
        const char* format;
    } decoders[] = {{".jpeg", "jpeg"}, {".jpg", "jpeg"}, {".jpe", "jpeg"},
                    {".png", "png"},   {".gif", "gif"},  {".bmp", "bmp"},
                    {".webp", "webp"}, {".tif", "tiff"}, {".tiff", "tiff"}};
    for (const auto& decoder : decoders) {
        if (extension == decoder.extension) return decoder.format;
    }
    return {};
}

void CheckAllocation(const QSize& size, const QString& fileName) {
    if (qint64(size.width()) * size.height() * 4 > kAllocationLimitBytes) {
        Fail(QCoreApplication::translate(
                 "Wallpaper", "Das Bild \"%1\" ist mit %2 × %3 Pixeln zu groß (höchstens %4 MiB).")
                 .arg(QDir::toNativeSeparators(fileName))
                 .arg(size.width())
                 .arg(size.height())
                 .arg(kAllocationLimitMb));
    }
}

// What Qt's reader takes besides the 32-bit picture: a GIF keeps a second picture of the
// area a frame restores.
qint64 ReaderBytes(const QByteArray& format, QSize size) {
    const qint64 pixels = qint64(size.width()) * size.height();
    return format == "gif" ? pixels * qint64(sizeof(QRgb)) : 0;
}

// The whole picture in opaque 32-bit pixels: grey pictures become colour, transparent
// pixels show the backdrop (a GIF's own background colour where it names one).
QImage DecodePicture(const QString& fileName, const QByteArray& format, QRgb backdrop) {
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    QFile file;
    QString error;
    if (!OpenForReading(file, fileName, error)) FailReadingPicture(fileName, error);
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (size.isValid()) {
        CheckAllocation(size, fileName);
        CheckDecoderMemory(fileName, ReaderBytes(format, size));
    }
    if (format == "gif") backdrop = GifBackgroundColour(reader.device()).value_or(backdrop);
    QImage picture;
    if (!reader.read(&picture)) FailReadingPicture(fileName, reader.errorString());
    return OverBackdrop(std::move(picture), backdrop);
}

// The picture to draw from: read row by row while it is drawn where a row reader handles
// the file, so that only the rows and the bitmap the layout needs take memory; else whole.
class Picture {
  public:
    Picture(const QString& fileName, QRgb backdrop) {
        const QByteArray format = DecoderFormat(fileName);
        if (format.isEmpty()) {
            Fail(QCoreApplication::translate(
                     "Wallpaper",
                     "Die Datei \"%1\" ist kein lesbares Bild: nur Dateien mit den Endungen "
                     ".jpeg, .jpg, .jpe, .png, .gif, .bmp, .webp, .tif und .tiff werden gelesen.")
                     .arg(QDir::toNativeSeparators(fileName)));
        }
        rows_ = RowReader(fileName, format);
        if (rows_) {
            CheckAllocation(rows_->Size(), fileName);
            if (rows_->HasAlpha()) {
                rows_ = std::make_unique<RowsOverBackdrop>(std::move(rows_), backdrop);
            }
            return;
        }
        image_ = DecodePicture(fileName, format, backdrop);
    }

    QSize Size() const { return rows_ ? rows_->Size() : image_.size(); }
    const QImage* Whole() const { return rows_ ? nullptr : &image_; }
    // Rows are asked for in non-decreasing order.
    const QRgb* Row(int row) {
        return rows_ ? rows_->Row(row) : reinterpret_cast<const QRgb*>(image_.constScanLine(row));
    }
    void ReadToEnd() {
        if (rows_) rows_->ReadToEnd();
    }
    void Release() {
        rows_.reset();
        image_ = QImage();
    }

  private:
    std::unique_ptr<PictureRows> rows_;
    QImage image_;
};

bool IsConsecutive(const IndexMap& map) {
    for (size_t i = 1; i < map.size(); ++i) {
        if (map[i] != map[i - 1] + 1) return false;
    }
    return true;
}

// One row of the picture's rectangle, from `first` on in the column map.
void SampleRow(const QRgb* source, const IndexMap& columns, size_t first, int width,
               bool consecutive, QRgb* target) {
    if (consecutive) {
        std::memcpy(target, source + columns[first], size_t(width) * sizeof(QRgb));
        return;
    }
    for (int x = 0; x < width; ++x) target[x] = source[columns[first + size_t(x)]];
}

// The canvas outside `drawn` in the colour; the picture covers the rest, so it is left
// untouched rather than written twice.
void FillAround(QImage& canvas, const QRect& drawn, QRgb colour) {
    const auto fill = [&](int y, int left, int right) {
        auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        std::fill(row + left, row + right, colour);
    };
    for (int y = 0; y < canvas.height(); ++y) {
        if (drawn.isEmpty() || y < drawn.top() || y > drawn.bottom()) {
            fill(y, 0, canvas.width());
            continue;
        }
        fill(y, 0, drawn.left());
        fill(y, drawn.right() + 1, canvas.width());
    }
}

// A canvas of the size, null when memory is short.
QImage NewCanvas(QSize size) {
    const qsizetype bytesPerLine = qsizetype(size.width()) * qsizetype(sizeof(QRgb));
    void* buffer = platform::AllocateLargeBuffer(size_t(bytesPerLine) * size_t(size.height()));
    if (!buffer) return {};
    return QImage(static_cast<uchar*>(buffer), size.width(), size.height(), bytesPerLine,
                  QImage::Format_RGB32, platform::FreeLargeBuffer, buffer);
}

QImage RenderBitmap(Picture& picture, const Layout& layout, quint32 backgroundColour) {
    if (picture.Whole() && layout.IsPictureItself(picture.Size())) return *picture.Whole();
    QImage canvas = NewCanvas(layout.canvas);
    if (canvas.isNull())
        Fail(QCoreApplication::translate("Wallpaper",
                                         "Für das Hintergrundbild reicht der Speicher nicht."));
    const QRect drawn = layout.picture.intersected(canvas.rect());
    FillAround(canvas, drawn, ColourToQColor(backgroundColour).rgb());
    if (drawn.isEmpty()) return canvas;
    const bool consecutive = IsConsecutive(layout.columns);
    const size_t firstColumn = size_t(drawn.left() - layout.picture.left());
    const auto sourceRow = [&](int y) { return layout.rows[size_t(y - layout.picture.top())]; };
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        auto* target = reinterpret_cast<QRgb*>(canvas.scanLine(y)) + drawn.left();
        // An enlarged picture repeats its rows: the row above was sampled from the same one.
        if (y > drawn.top() && sourceRow(y) == sourceRow(y - 1)) {
            std::memcpy(target, target - canvas.bytesPerLine() / qsizetype(sizeof(QRgb)),
                        size_t(drawn.width()) * sizeof(QRgb));
            continue;
        }
        SampleRow(picture.Row(sourceRow(y)), layout.columns, firstColumn, drawn.width(),
                  consecutive, target);
    }
    return canvas;
}

// Written beside the old bitmap and renamed over it, so nobody ever reads a torn file.
// Unlike the settings files it is not synced first: it is derived from the picture, and
// after a crash the next change writes it again.
void SaveBitmap(const QImage& bitmap, const QString& path) {
    SaveFile file(path, SaveFile::Sync::Skip);
    if (file.open() && WriteBitmapFile(bitmap, file.device()) && file.commit()) return;
    const QString reason = file.errorString();
    Fail(QCoreApplication::translate("Wallpaper",
                                     "Die Datei \"%1\" konnte nicht geschrieben werden: %2")
             .arg(QDir::toNativeSeparators(path), reason));
}

// The bitmap for one screen and the desktop values its layout asks for.
struct RenderedBitmap {
    QImage bitmap;
    const char* style = nullptr;
    const char* tile = nullptr;
};

// screenSize is asked once the picture is known to be readable.
RenderedBitmap RenderForScreen(const QString& fileName, quint32 backgroundColour, int alignment,
                               int stretch,
                               const std::function<platform::ScreenSize()>& screenSize) {
    Picture picture(fileName, ColourToQColor(backgroundColour).rgb());
    const platform::ScreenSize screen = screenSize();
    if (screen.width <= 0 || screen.height <= 0) {
        Fail(QCoreApplication::translate(
            "Wallpaper",
            "Die Größe des Bildschirms ist unbekannt: es ist kein Bildschirm angeschlossen."));
    }
    const Layout layout =
        LayoutWallpaper(picture.Size(), QSize(screen.width, screen.height), alignment, stretch);
    if (layout.canvas.isEmpty()) {
        Fail(QCoreApplication::translate(
                 "Wallpaper", "Das Bild \"%1\" ist für den Bildschirm zu schmal oder zu niedrig.")
                 .arg(QDir::toNativeSeparators(fileName)));
    }
    CheckAllocation(layout.canvas, fileName);
    // Rendering finishes the decoding, so a broken picture fails before anything is written.
    QImage bitmap = RenderBitmap(picture, layout, backgroundColour);
    picture.ReadToEnd();
    picture.Release();  // the largest buffer goes before the bitmap is saved
    return {std::move(bitmap), layout.style, layout.tile};
}

void WriteDesktopValues(platform::Desktop& desktop, const RenderedBitmap& rendered,
                        quint32 backgroundColour) {
    if (rendered.tile) desktop.WriteTileWallpaper(rendered.tile);
    if (rendered.style) desktop.WriteWallpaperStyle(rendered.style);
    desktop.WriteBackgroundColour(ColourToQColor(backgroundColour).rgb() & 0xFFFFFF);
}

platform::BitmapPixels PixelsOf(const QImage& bitmap) {
    return {bitmap.width(), bitmap.height(), bitmap.bytesPerLine(),
            reinterpret_cast<const std::uint32_t*>(bitmap.constBits())};
}

// The bitmaps' names: "Wallpaper.bmp" for the primary screen, "Wallpaper.<name>.bmp" for
// each other monitor.
const QString kBitmapPrefix = QStringLiteral("Wallpaper.");
const QString kBitmapSuffix = QStringLiteral("bmp");

QString BitmapPath(const QString& monitorName) {
    const QString middle = monitorName.isEmpty() ? QString() : monitorName + u'.';
    return AppPaths().settingsFolder + kBitmapPrefix + middle + kBitmapSuffix;
}

// The <name> of "Wallpaper.<name>.bmp"; empty for "Wallpaper.bmp" and other files.
QString MonitorNameOfBitmap(const QString& fileName) {
    const QString suffix = u'.' + kBitmapSuffix;
    if (fileName.size() < kBitmapPrefix.size() + suffix.size() ||
        !fileName.startsWith(kBitmapPrefix) || !fileName.endsWith(suffix)) {
        return {};
    }
    return fileName.mid(kBitmapPrefix.size(),
                        fileName.size() - kBitmapPrefix.size() - suffix.size());
}

QString PrimaryBitmapPath() {
    return BitmapPath({});
}

// The connector's name as part of a file name: no folder separator, no hidden file.
QString MonitorBitmapPath(const platform::Monitor& monitor, size_t index) {
    QString name = QString::fromStdString(monitor.name);
    if (name.isEmpty()) name = QString::number(index + 1);
    name.replace(u'/', u'_');
    if (name.startsWith(u'.')) name.front() = u'_';
    return BitmapPath(name);
}

// "Wallpaper.<name>.bmp" and a desktop's fresh copies of it, "Wallpaper.<name>-<digits>.bmp",
// are kept for the monitors there are; those of the others go.
bool IsOfMonitorGone(const QString& fileName, const QStringList& keptNames) {
    const QString middle = MonitorNameOfBitmap(fileName);
    static const QRegularExpression freshCopy(QStringLiteral("-[0-9]+$"));
    QString withoutCopyNumber = middle;
    withoutCopyNumber.remove(freshCopy);
    return !middle.isEmpty() && !keptNames.contains(middle) &&
           !keptNames.contains(withoutCopyNumber);
}

void RemoveBitmapsOfMonitorsGone(const std::vector<std::pair<QImage, QString>>& written) {
    QStringList keptNames;
    for (const auto& [bitmap, path] : written) {
        const QString name = MonitorNameOfBitmap(QFileInfo(path).fileName());
        if (!name.isEmpty()) keptNames << name;
    }
    QDir folder(AppPaths().settingsFolder);
    const QString pattern = kBitmapPrefix + QStringLiteral("*.") + kBitmapSuffix;
    for (const QString& file : folder.entryList({pattern}, QDir::Files)) {
        if (IsOfMonitorGone(file, keptNames)) folder.remove(file);
    }
}

}  // namespace

void ApplyWallpaper(const QString& fileName, quint32 backgroundColour, int alignment, int stretch,
                    platform::Desktop& desktop) {
    // Before the first change of a run there is no picture yet; the colour command then
    // has nothing to redraw.
    if (fileName.isEmpty()) return;
    alignment &= 0xFF;
    stretch &= 0xFF;
    const RenderedBitmap rendered = RenderForScreen(fileName, backgroundColour, alignment, stretch,
                                                    [&] { return desktop.ScreenSizeForChange(); });
    WriteDesktopValues(desktop, rendered, backgroundColour);

    // The file is written on a second core while the desktop takes the pixels; the
    // desktop shows them only once the file is saved.
    const QString path = PrimaryBitmapPath();
    const QImage& saved = rendered.bitmap;
    std::future<void> fileSaved = std::async(std::launch::async, [&] { SaveBitmap(saved, path); });
    desktop.ShowRenderedWallpaper(NativePath(path), PixelsOf(saved), [&] { fileSaved.get(); });
}

void ApplyWallpaper(const QString& fileName, quint32 backgroundColour, int alignment, int stretch) {
    if (fileName.isEmpty()) return;
    ApplyWallpaper(fileName, backgroundColour, alignment, stretch, platform::CurrentDesktop());
}

MonitorOrder WallpaperMonitorOrder() {
    const std::vector<platform::Monitor> monitors = platform::CurrentDesktop().MonitorsForChange();
    const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                      [](const platform::Monitor& m) { return m.primary; });
    QStringList names;
    for (const platform::Monitor& monitor : monitors) names << QString::fromStdString(monitor.name);
    return {std::max(int(monitors.size()), 1),
            primary == monitors.end() ? 0 : int(primary - monitors.begin()), names};
}

void ApplyMonitorWallpapers(const QStringList& fileNames, quint32 backgroundColour, int alignment,
                            int stretch, platform::Desktop& desktop) {
    if (fileNames.isEmpty()) return;
    const std::vector<platform::Monitor> monitors = desktop.MonitorsForChange();
    if (monitors.size() < 2) {
        ApplyWallpaper(fileNames.front(), backgroundColour, alignment, stretch, desktop);
        return;
    }
    alignment &= 0xFF;
    stretch &= 0xFF;
    // The pictures are decoded and rendered side by side, the first on this thread.
    std::vector<std::future<RenderedBitmap>> rendering;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const QString& fileName = fileNames[qsizetype(i % size_t(fileNames.size()))];
        const platform::ScreenArea area = monitors[i].area;
        rendering.push_back(std::async(i == 0 ? std::launch::deferred : std::launch::async, [=] {
            return RenderForScreen(fileName, backgroundColour, alignment, stretch, [&] {
                return platform::ScreenSize{area.width, area.height};
            });
        }));
    }
    std::vector<RenderedBitmap> rendered;
    for (auto& bitmap : rendering) rendered.push_back(bitmap.get());
    WriteDesktopValues(desktop, rendered.front(), backgroundColour);

    std::vector<platform::MonitorBitmap> bitmaps;
    std::vector<std::pair<QImage, QString>> files;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const QString path =
            monitors[i].primary ? PrimaryBitmapPath() : MonitorBitmapPath(monitors[i], i);
        bitmaps.push_back({monitors[i], NativePath(path), PixelsOf(rendered[i].bitmap)});
        files.emplace_back(rendered[i].bitmap, path);
    }
    std::future<void> filesSaved = std::async(std::launch::async, [&] {
        for (const auto& [bitmap, path] : files) SaveBitmap(bitmap, path);
    });
    desktop.ShowMonitorWallpapers(bitmaps, [&] { filesSaved.get(); });
    RemoveBitmapsOfMonitorsGone(files);
}

void ApplyMonitorWallpapers(const QStringList& fileNames, quint32 backgroundColour, int alignment,
                            int stretch) {
    if (fileNames.isEmpty()) return;
    ApplyMonitorWallpapers(fileNames, backgroundColour, alignment, stretch,
                           platform::CurrentDesktop());
}
