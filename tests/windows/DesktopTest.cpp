// SPDX-License-Identifier: GPL-3.0-or-later
// The real desktop service: what it writes is read back from the registry and from
// SystemParametersInfoW, as the desktop reads it.
#include <QDir>
#include <QImage>

#include "platform/Desktop.h"
#include "platform/FileBytes.h"
#include "platform/Screen.h"
#include "windows/WindowsTestSupport.h"

namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// Returns "(failed)" when the query fails, so the comparison shows a visible mismatch instead of
// an empty path.
std::wstring ShownWallpaper() {
    wchar_t path[MAX_PATH] = {};
    if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0)) return L"(failed)";
    return path;
}

TEST(WindowsDesktop, PlacementValuesGoToTheRegistryAndEachKeepsItsLastValue) {
    platform::Desktop& desktop = platform::CurrentDesktop();
    struct Step {
        const char* style;  // nullptr: not written
        const char* tile;
        const wchar_t* expectedStyle;
        const wchar_t* expectedTile;
    };
    // Steps run in order and build on each other: the third writes only the tile, so the style
    // keeps "0" from the second step; the fourth writes only the style, so the tile keeps "0" from
    // the third.
    const Step steps[] = {
        {"2", "0", L"2", L"0"},      // stretched
        {"0", "1", L"0", L"1"},      // tiled
        {nullptr, "0", L"0", L"0"},  // centred: the style stays
        {"2", nullptr, L"2", L"0"},
    };
    for (const Step& step : steps) {
        if (step.style) desktop.WriteWallpaperStyle(step.style);
        if (step.tile) desktop.WriteTileWallpaper(step.tile);
        EXPECT_EQ(RegistryText(kDesktopKey, L"WallpaperStyle"), step.expectedStyle);
        EXPECT_EQ(RegistryText(kDesktopKey, L"TileWallpaper"), step.expectedTile);
    }
}

TEST(WindowsDesktop, TheBitmapShownIsTheOneTheSystemReportsAndStores) {
    TempFolder folder;
    // The second name has non-ASCII letters, so the path must go through PathOfBytes and come back
    // as the same UTF-16 text.
    for (const char* name : {"Wallpaper.bmp", "Bild äß €.bmp"}) {
        const QString file = folder.Path() + "/" + QString::fromUtf8(name);
        ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(file, "BMP"));
        platform::CurrentDesktop().ShowWallpaper(platform::PathOfBytes(file.toStdString()));
        // The system reports the path with backslashes, so the expected text uses native
        // separators.
        const std::wstring expected = QDir::toNativeSeparators(file).toStdWString();
        EXPECT_EQ(ShownWallpaper(), expected);
        EXPECT_EQ(RegistryText(kDesktopKey, L"Wallpaper"), expected);
    }
}

TEST(WindowsDesktop, AMissingBitmapIsAnErrorNamingIt) {
    TempFolder folder;
    const std::string missing = (folder.Path() + "/none.bmp").toStdString();
    try {
        // Reaching the next line means ShowWallpaper returned without throwing.
        platform::CurrentDesktop().ShowWallpaper(platform::PathOfBytes(missing));
        // Wine accepts a missing file (it loads the picture lazily); Windows refuses it.
        GTEST_SKIP() << "the system accepted a missing bitmap";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("none.bmp"), std::string::npos) << error.what();
    }
}

TEST(WindowsDesktop, BackgroundColourReachesTheSessionAndTheRegistry) {
    // 0x1E90FF splits into red 0x1E = 30, green 0x90 = 144 and blue 0xFF = 255. The registry keeps
    // these as decimal text, and GetSysColor returns them as a COLORREF.
    platform::CurrentDesktop().WriteBackgroundColour(0x1E90FF);
    EXPECT_EQ(RegistryText(L"Control Panel\\Colors", L"Background"), L"30 144 255");
    EXPECT_EQ(GetSysColor(COLOR_DESKTOP), RGB(30, 144, 255));
}

TEST(WindowsScreen, PrimaryScreenIsTheDesktopsSize) {
    // scripts/windows starts Wine's virtual desktop at this size.
    const char* expected = std::getenv("MK_TEST_SCREEN");
    // Without the variable, the expected size is unknown.
    if (!expected) GTEST_SKIP() << "MK_TEST_SCREEN not set";
    const platform::ScreenSize size = platform::PrimaryScreenSize();
    // Compares against text written as width "x" height, for example "1024x768".
    EXPECT_EQ(std::to_string(size.width) + "x" + std::to_string(size.height), expected);
}

}  // namespace
