// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QUrl>

#include "DesktopBackendTestSupport.h"
#include "platform/Screen.h"
#include "platform/linux/GSettingsTransaction.h"

namespace {

// gsettings on the keyfile back end (main sets GSETTINGS_BACKEND and a temporary
// XDG_CONFIG_HOME) with the installed schemas.
QString Get(const QString& schema, const QString& key) {
    QProcess process;
    process.start("gsettings", {"get", schema, key});
    process.waitForFinished(10000);
    QString value = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // A GVariant string: quoted, with backslash escapes.
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"')) {
        value = value.mid(1, value.size() - 2);
        value.replace("\\'", "'").replace("\\\"", "\"").replace("\\\\", "\\");
    }
    return value;
}

struct Flavour {
    const char* desktop;
    const char* schema;
    const char* pictureKey;
    bool uri;
};

const Flavour kFlavours[] = {
    {"gnome", "org.gnome.desktop.background", "picture-uri", true},
    {"cinnamon", "org.cinnamon.desktop.background", "picture-uri", true},
    {"mate", "org.mate.background", "picture-filename", false},
};

class GSettingsDesktopTest : public BackendTest, public ::testing::WithParamInterface<Flavour> {
  protected:
    QString HandedFile() const {
        const Flavour& f = GetParam();
        const QString value = Get(f.schema, f.pictureKey);
        return f.uri ? QUrl(value).toLocalFile() : value;
    }
};

TEST_P(GSettingsDesktopTest, SetsPictureAndOptionsForEachPlacement) {
    const Flavour& f = GetParam();
    const char* options[] = {"centered", "stretched", "wallpaper", "wallpaper"};
    auto desktop = platform::CreateDesktop(f.desktop);
    for (size_t i = 0; i < std::size(kPlacementValues); ++i) {
        SCOPED_TRACE(kPlacementValues[i].name);
        Change(*desktop, kPlacementValues[i]);
        EXPECT_EQ(Get(f.schema, "picture-options"), options[i]);
        ExpectFreshCopy(HandedFile());
    }
    if (QString(f.desktop) == "gnome") {
        EXPECT_EQ(Get(f.schema, "picture-uri-dark"), Get(f.schema, "picture-uri"));
    }
}

// The desktop caches by path: a new picture needs a new name, and the old name goes.
TEST_P(GSettingsDesktopTest, SecondChangeHandsANewNameAndRemovesTheOld) {
    auto desktop = platform::CreateDesktop(GetParam().desktop);
    Change(*desktop, kPlacementValues[0], 32);
    const QString first = HandedFile();
    Change(*desktop, kPlacementValues[0], 40);
    const QString second = HandedFile();

    EXPECT_NE(first, second);
    ExpectFreshCopy(second);
    EXPECT_EQ(QImage(second, "bmp").width(), 40);
    EXPECT_EQ(FolderFiles(), QStringList({QFileInfo(second).fileName(), "Wallpaper.bmp"}));
}

// The area a centred picture leaves bare takes the program's colour, not a gradient.
TEST_P(GSettingsDesktopTest, ColourBecomesTheDesktopsSolidColour) {
    const Flavour& f = GetParam();
    auto desktop = platform::CreateDesktop(f.desktop);
    desktop->WriteBackgroundColour(0x008080);
    Change(*desktop, kPlacementValues[0]);
    EXPECT_EQ(Get(f.schema, "primary-color"), "#008080");
    EXPECT_EQ(Get(f.schema, "color-shading-type"), "solid");
}

// These desktops show one picture on all monitors: the monitors' bitmaps at their
// rectangles in one, spanned over the screen from the origin, the colour elsewhere, and
// only once the files are saved.
TEST_P(GSettingsDesktopTest, MonitorsShareOneSpannedBitmap) {
    const Flavour& f = GetParam();
    auto desktop = platform::CreateDesktop(f.desktop);
    desktop->WriteBackgroundColour(0x008080);
    desktop->WriteWallpaperStyle("2");
    bool saved = false;
    desktop->ShowMonitorWallpapers(SaveTwoMonitorBitmaps(), [&] { saved = true; });
    EXPECT_TRUE(saved);

    EXPECT_EQ(Get(f.schema, "picture-options"), "spanned");
    const QImage handed(HandedFile(), "bmp");
    ASSERT_EQ(handed.size(), QSize(100, 50));
    const struct {
        QPoint at;
        QRgb colour;
    } samples[] = {{{0, 30}, qRgb(255, 0, 0)},    {{39, 49}, qRgb(255, 0, 0)},
                   {{40, 0}, qRgb(0, 0, 255)},    {{99, 49}, qRgb(0, 0, 255)},
                   {{0, 0}, qRgb(0, 0x80, 0x80)}, {{39, 29}, qRgb(0, 0x80, 0x80)}};
    for (const auto& sample : samples) {
        EXPECT_EQ(handed.pixel(sample.at), sample.colour) << sample.at.x() << "," << sample.at.y();
    }
    EXPECT_EQ(FolderFiles().size(), 3);  // both bitmaps and the one handed over
}

// GNOME gets the primary screen as composed here, at its own size: the bare rows of a
// centred picture in the colour, which GNOME itself would paint black.
TEST_F(BackendTest, GnomeGetsTheComposedScreen) {
    platform::OverridePrimaryScreenSize(platform::ScreenSize{100, 80});
    auto desktop = platform::CreateDesktop("gnome");
    desktop->WriteBackgroundColour(0x008080);
    Change(*desktop, kPlacementValues[0]);  // 32 × 16, centred at (34, 32)
    platform::OverridePrimaryScreenSize(std::nullopt);

    const QString schema = "org.gnome.desktop.background";
    EXPECT_EQ(Get(schema, "picture-options"), "zoom");
    const QImage handed(QUrl(Get(schema, "picture-uri")).toLocalFile(), "bmp");
    ASSERT_EQ(handed.size(), QSize(100, 80));
    for (const QPoint bare : {QPoint(0, 0), QPoint(50, 20), QPoint(99, 79)}) {
        EXPECT_EQ(handed.pixel(bare), qRgb(0, 0x80, 0x80)) << bare.x() << "," << bare.y();
    }
    EXPECT_EQ(handed.pixel(35, 33), qRgb(255, 0, 0));
    EXPECT_EQ(handed.pixel(64, 46), qRgb(255, 255, 255));
    EXPECT_EQ(FolderFiles().size(), 2);
}

// A refused schema, key or value is named, and the transaction writes none of its values.
TEST(GSettingsTransaction, RefusedWriteNamesTheCauseAndWritesNothing) {
    using platform::detail::GSettingsValue;
    const std::string schema = "org.mate.background";
    struct Case {
        const char* what;
        std::string schema;
        std::vector<GSettingsValue> values;
        const char* error;
    };
    const Case cases[] = {
        {"missing schema",
         "org.example.NoSuchSchema",
         {{"picture-options", "zoom"}},
         "„org.example.NoSuchSchema“ ist nicht installiert"},
        {"missing key",
         schema,
         {{"picture-options", "zoom"}, {"no-such-key", "x"}},
         "keinen Schlüssel „no-such-key“"},
        {"value outside the enum",
         schema,
         {{"picture-options", "zoom"}, {"color-shading-type", "diagonal"}},
         "„color-shading-type“ in „org.mate.background“ nimmt den Wert „diagonal“ nicht an"},
    };
    platform::detail::WriteGSettings(schema, {{"picture-options", "centered"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            platform::detail::WriteGSettings(c.schema, c.values);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.error));
        }
        EXPECT_EQ(Get(QString::fromStdString(schema), "picture-options"), "centered");
    }
}

// A key only some versions of a schema have is left out; the others are written.
TEST(GSettingsTransaction, SkipsAKeyTheSchemaLacksWhenAllowed) {
    platform::detail::WriteGSettings(
        "org.mate.background", {{"picture-options", "scaled"}, {"picture-uri-dark", "x", true}});
    EXPECT_EQ(Get("org.mate.background", "picture-options"), "scaled");
}

INSTANTIATE_TEST_SUITE_P(Schemas, GSettingsDesktopTest, ::testing::ValuesIn(kFlavours),
                         [](const auto& info) { return std::string(info.param.desktop); });

}  // namespace
