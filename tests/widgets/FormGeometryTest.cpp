// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

#include "FormFixture.h"
#include "platform/Screen.h"
#include "settings/AppPaths.h"
#include "settings/IniDocument.h"
#include "support/TestFiles.h"
#include "widgets/FormGeometry.h"

namespace {

class FormGeometryTest : public SettingsFileTest {
  protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        platform::OverridePrimaryScreenSize(platform::ScreenSize{1920, 1080});
        window_.setObjectName("hintergrundbildeinstellungen");
        window_.setGeometry(0, 0, 372, 504);
    }
    void TearDown() override { platform::OverridePrimaryScreenSize(std::nullopt); }

    void StoreKeys(const QString& section, const QList<std::pair<QString, int>>& keys) {
        IniDocument doc(SettingsFile());
        for (const auto& [key, value] : keys) doc.WriteInteger(section, key, value);
        doc.UpdateFile();
    }

    QRect Loaded() {
        const IniDocument doc(SettingsFile());
        PlaceWindow(&window_,
                    ReadWindowPlacement(doc, window_.objectName(), PlacementOf(&window_)));
        return window_.geometry();
    }

    QWidget window_;
};

}  // namespace

TEST_F(FormGeometryTest, StoredValuesAreKeptOnThePrimaryScreen) {
    struct Case {
        QList<std::pair<QString, int>> stored;
        QRect expected;  // left, top, width, height
        const char* what;
    };
    const Case cases[] = {
        {{{"Width", 5000}, {"Height", 10}, {"Left", -200}, {"Top", 3000}},
         QRect(0, 1048, 1888, 32),
         "every limit"},
        {{{"Width", 400}, {"Height", 300}, {"Left", 2500}, {"Top", 100}},
         QRect(1888, 100, 400, 300),
         "saved on a second display to the right"},
        {{{"Width", 400}, {"Height", 300}, {"Left", -1280}, {"Top", -50}},
         QRect(0, 0, 400, 300),
         "saved on a display to the left and above"},
        {{{"Width", 20}, {"Height", 0}, {"Left", 10}, {"Top", 20}},
         QRect(10, 20, 32, 32),
         "too small"},
        {{{"Width", 1920}, {"Height", 1080}, {"Left", 1888}, {"Top", 1048}},
         QRect(1888, 1048, 1888, 1048),
         "reaching past the right and bottom edge"},
        {{}, QRect(0, 0, 372, 504), "no keys: the current geometry"},
    };
    for (const Case& c : cases) {
        QFile::remove(SettingsFile());
        window_.setGeometry(0, 0, 372, 504);
        if (!c.stored.isEmpty()) StoreKeys("hintergrundbildeinstellungen", c.stored);
        EXPECT_EQ(Loaded(), c.expected) << c.what;
    }
}

TEST_F(FormGeometryTest, CurrentGeometryIsLimitedWhenKeysAreMissingOrUnreadable) {
    WriteBytes(SettingsFile(), "[hintergrundbildeinstellungen]\r\nWidth=breit\r\nLeft=\r\n\r\n");
    window_.setGeometry(3000, -40, 2500, 504);
    EXPECT_EQ(Loaded(), QRect(1888, 0, 1888, 504));
}

// A primary monitor right of and below another one: the window is kept on it, not
// pulled towards the desktop's top-left corner.
TEST_F(FormGeometryTest, PrimaryScreenAwayFromTheOrigin) {
    platform::OverridePrimaryScreenArea(platform::ScreenArea{1280, 200, 1920, 1080});
    struct Case {
        QList<std::pair<QString, int>> stored;
        QRect expected;
        const char* what;
    };
    const Case cases[] = {
        {{{"Width", 400}, {"Height", 300}, {"Left", 2500}, {"Top", 500}},
         QRect(2500, 500, 400, 300),
         "saved on the primary: stays"},
        {{{"Width", 400}, {"Height", 300}, {"Left", 100}, {"Top", 0}},
         QRect(1280, 200, 400, 300),
         "saved on the monitor to the left, above the primary"},
        {{{"Width", 5000}, {"Height", 5000}, {"Left", 5000}, {"Top", 3000}},
         QRect(3168, 1248, 1888, 1048),
         "past the primary's right and bottom edge"},
    };
    for (const Case& c : cases) {
        StoreKeys("hintergrundbildeinstellungen", c.stored);
        EXPECT_EQ(Loaded(), c.expected) << c.what;
    }
}

TEST_F(FormGeometryTest, WidthIsCappedBeforeRaisedAndHeightTheOtherWayRound) {
    platform::OverridePrimaryScreenSize(platform::ScreenSize{50, 40});
    StoreKeys("hintergrundbildeinstellungen",
              {{"Width", 100}, {"Height", 100}, {"Left", 0}, {"Top", 0}});
    const QRect loaded = Loaded();
    EXPECT_EQ(loaded.width(), 32) << "min(50 - 32, 100) = 18, then max(18, 32)";
    EXPECT_EQ(loaded.height(), 8) << "max(100, 32) = 100, then min(40 - 32, 100)";
}

TEST_F(FormGeometryTest, ScreenSizeIsTakenWhenLoading) {
    StoreKeys("hintergrundbildeinstellungen",
              {{"Width", 1500}, {"Height", 900}, {"Left", 1700}, {"Top", 0}});
    platform::OverridePrimaryScreenSize(platform::ScreenSize{1280, 1024});
    EXPECT_EQ(Loaded(), QRect(1248, 0, 1248, 900));
}

TEST_F(FormGeometryTest, SaveWritesTheFourKeysAndTheSameBytesTwice) {
    StoreKeys("hintergrundbildeinstellungen", {{"Optionen", 3}});
    window_.setGeometry(40, 50, 372, 504);
    const auto save = [this] {
        IniDocument doc(SettingsFile());
        WriteWindowPlacement(doc, window_.objectName(), PlacementOf(&window_));
        doc.UpdateFile();
    };
    save();
    const QByteArray first = testsupport::FileBytes(SettingsFile());
    save();
    EXPECT_EQ(testsupport::FileBytes(SettingsFile()), first);
    EXPECT_EQ(first,
              "[hintergrundbildeinstellungen]\r\nOptionen=3\r\nWidth=372\r\nHeight=504\r\n"
              "Left=40\r\nTop=50\r\n\r\n");
}

// A window of fixed size, as the settings window is, keeps its size whatever is stored.
TEST_F(FormGeometryTest, FixedSizeWindowKeepsItsSize) {
    window_.setFixedSize(372, 504);
    StoreKeys("hintergrundbildeinstellungen",
              {{"Width", 900}, {"Height", 100}, {"Left", 30}, {"Top", 40}});
    EXPECT_EQ(Loaded(), QRect(30, 40, 372, 504));
}
