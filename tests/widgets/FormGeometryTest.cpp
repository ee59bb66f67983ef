#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

#include "FormFixture.h"
#include "platform/Screen.h"
#include "settings/AppPaths.h"
#include "settings/IniDocument.h"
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
        LoadFormGeometry(&window_, SettingsFile(), window_.objectName());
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

    SaveFormGeometry(&window_, SettingsFile(), window_.objectName());
    const QByteArray first = Bytes(SettingsFile());
    SaveFormGeometry(&window_, SettingsFile(), window_.objectName());

    EXPECT_EQ(Bytes(SettingsFile()), first);
    EXPECT_EQ(first,
              "[hintergrundbildeinstellungen]\r\nOptionen=3\r\nWidth=372\r\nHeight=504\r\n"
              "Left=40\r\nTop=50\r\n\r\n");
}

TEST_F(FormGeometryTest, SaveCreatesMissingFolders) {
    const QString nested = Path("a/b/c/motivkarussell.ini");
    window_.setGeometry(1, 2, 300, 200);

    SaveFormGeometry(&window_, nested, window_.objectName());

    const IniDocument doc(nested);
    EXPECT_EQ(doc.ReadSection("hintergrundbildeinstellungen"),
              (QStringList{"Width", "Height", "Left", "Top"}));
    EXPECT_EQ(doc.ReadInteger("hintergrundbildeinstellungen", "Top", 0), 2);
}

TEST_F(FormGeometryTest, SaveFailureGoesToTheCaller) {
    WriteBytes(Path("eine-datei"), "kein Ordner");
    EXPECT_THROW(SaveFormGeometry(&window_, Path("eine-datei/x.ini"), "x"), std::runtime_error);
}

TEST_F(FormGeometryTest, NumberedWindowUsesItsWholeName) {
    window_.setObjectName("Dialog_2");
    window_.setGeometry(10, 20, 300, 200);
    SaveFormGeometry(&window_, SettingsFile(), window_.objectName());
    EXPECT_EQ(IniDocument(SettingsFile()).ReadSections(), QStringList{"Dialog_2"});

    window_.setGeometry(0, 0, 100, 100);
    EXPECT_EQ(Loaded(), QRect(10, 20, 300, 200));
}

TEST_F(FormGeometryTest, OneArgumentFormsUseTheProgramsSettingsFile) {
    AppPathSet paths;
    paths.SettingsFile = Path("neu/motivkarussell.ini");
    SetAppPathsForTesting(paths);
    window_.setGeometry(7, 8, 300, 200);

    SaveFormGeometry(&window_);
    window_.setGeometry(0, 0, 100, 100);
    LoadFormGeometry(&window_);

    EXPECT_EQ(window_.geometry(), QRect(7, 8, 300, 200));
    SaveFormGeometry(nullptr);  // without a window: nothing
}
