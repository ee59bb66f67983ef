// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <stdexcept>

#include "DesktopBackendTestSupport.h"

namespace {

// Stands in for Plasma's shell: records every script it is asked to evaluate. It lives
// on a thread and a connection of its own, so the back end's blocking call goes over
// the bus and gets its answer.
class FakePlasmaShell : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

  public:
    QStringList Scripts() {
        QMutexLocker lock(&mutex_);
        return scripts_;
    }

  public slots:
    void evaluateScript(const QString& script) {
        QMutexLocker lock(&mutex_);
        scripts_ << script;
    }

  private:
    QMutex mutex_;
    QStringList scripts_;
};

class KdeDesktopTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (PrivateSessionBus().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot start";
    }
    void TearDown() override {
        if (!thread.isRunning()) return;
        QDBusConnection connection(kFakeConnection);
        connection.unregisterService("org.kde.plasmashell");
        QDBusConnection::disconnectFromBus(kFakeConnection);
        thread.quit();
        thread.wait();
    }

    void StartFakeShell() {
        shell.moveToThread(&thread);
        thread.start();
        QDBusConnection connection =
            QDBusConnection::connectToBus(PrivateSessionBus(), kFakeConnection);
        ASSERT_TRUE(connection.isConnected());
        ASSERT_TRUE(
            connection.registerObject("/PlasmaShell", &shell, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService("org.kde.plasmashell"));
    }

    // The value given to writeConfig(key, ...) in the script, parsed as the script would.
    static QJsonValue ConfigValue(const QString& script, const QString& key) {
        const QRegularExpression call("writeConfig\\(\"" + key + "\", (.*)\\);");
        const QRegularExpressionMatch match = call.match(script);
        if (!match.hasMatch()) return {};
        return QJsonDocument::fromJson("[" + match.captured(1).toUtf8() + "]").array().at(0);
    }

    static constexpr const char* kFakeConnection = "fake-plasmashell";
    FakePlasmaShell shell;
    QThread thread;
};

TEST_F(KdeDesktopTest, ScriptSetsImagePluginPictureAndFillMode) {
    StartFakeShell();
    const int fillModes[] = {6, 0, 3, 3};
    auto desktop = platform::CreateDesktop("kde");
    desktop->WriteBackgroundColour(0x336699);
    for (size_t i = 0; i < std::size(kPlacementValues); ++i) {
        SCOPED_TRACE(kPlacementValues[i].name);
        Change(*desktop, kPlacementValues[i], 30 + int(i));
        const QString script = shell.Scripts().value(int(i));
        ASSERT_FALSE(script.isEmpty());
        EXPECT_TRUE(script.contains("desktops()"));
        EXPECT_TRUE(script.contains("wallpaperPlugin = \"org.kde.image\""));
        EXPECT_EQ(ConfigValue(script, "FillMode").toInt(-1), fillModes[i]);
        EXPECT_EQ(ConfigValue(script, "Color").toString(), "#336699");
        ExpectFreshCopy(QUrl(ConfigValue(script, "Image").toString()).toLocalFile());
        EXPECT_EQ(FolderFiles().size(), 2);
    }
}

TEST_F(KdeDesktopTest, MissingShellIsAnErrorAndKeepsNoCopy) {
    auto desktop = platform::CreateDesktop("kde");
    try {
        Change(*desktop, kPlacementValues[0]);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("org.kde.plasmashell"))
            << error.what();
    }
    EXPECT_EQ(FolderFiles(), QStringList{"Wallpaper.bmp"});
}

// The real xfconfd, started by the private bus on demand.
class XfceDesktopTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (PrivateSessionBus().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot start";
        channel = "xfce4-desktop";
    }

    QDBusMessage Xfconf(const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall("org.xfce.Xfconf", "/org/xfce/Xfconf",
                                                              "org.xfce.Xfconf", method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
    }
    void SetProperty(const QString& property, const QVariant& value) {
        const QDBusMessage reply =
            Xfconf("SetProperty", {channel, property, QVariant::fromValue(QDBusVariant(value))});
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
    QVariant Property(const QString& property) {
        const QDBusMessage reply = Xfconf("GetProperty", {channel, property});
        if (reply.type() == QDBusMessage::ErrorMessage) return {};
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    void ResetChannel() { Xfconf("ResetProperty", {channel, QString("/"), true}); }

    QString channel;
};

TEST_F(XfceDesktopTest, EveryBackdropGetsThePictureAndStyle) {
    ResetChannel();
    const QStringList backdrops = {"/backdrop/screen0/monitorVirtual-1/workspace0",
                                   "/backdrop/screen0/monitorHDMI-2/workspace3"};
    for (const QString& backdrop : backdrops) SetProperty(backdrop + "/last-image", "/old.png");
    const int styles[] = {1, 3, 2, 2};
    auto desktop = platform::CreateDesktop("xfce");
    for (size_t i = 0; i < std::size(kPlacementValues); ++i) {
        SCOPED_TRACE(kPlacementValues[i].name);
        Change(*desktop, kPlacementValues[i], 30 + int(i));
        for (const QString& backdrop : backdrops) {
            SCOPED_TRACE(backdrop.toStdString());
            EXPECT_EQ(Property(backdrop + "/image-style").toInt(), styles[i]);
            ExpectFreshCopy(Property(backdrop + "/last-image").toString());
        }
        EXPECT_EQ(FolderFiles().size(), 2);
    }
}

// Each monitor's workspaces get its own picture, found by its connector's name: those
// xfdesktop keeps, else the first; another monitor's backdrop stays as it was.
TEST_F(XfceDesktopTest, EachMonitorGetsItsOwnBackdrops) {
    ResetChannel();
    const QString monitor = "/backdrop/screen0/monitor";
    for (const QString& backdrop : {monitor + "DP-1/workspace0", monitor + "DP-1/workspace2",
                                    monitor + "HDMI-1/workspace0"}) {
        SetProperty(backdrop + "/last-image", "/old.png");
    }
    auto desktop = platform::CreateDesktop("xfce");
    desktop->WriteWallpaperStyle("0");
    desktop->ShowMonitorWallpapers(SaveTwoMonitorBitmaps(), [] {});

    const struct {
        QString backdrop;
        QString original;
    } shown[] = {{monitor + "DP-1/workspace0", leftBitmap},
                 {monitor + "DP-1/workspace2", leftBitmap},
                 {monitor + "DP-2/workspace0", bitmap}};
    for (const auto& each : shown) {
        SCOPED_TRACE(each.backdrop.toStdString());
        EXPECT_EQ(Property(each.backdrop + "/image-style").toInt(), 1);
        ExpectFreshCopyOf(Property(each.backdrop + "/last-image").toString(), each.original);
    }
    EXPECT_EQ(Property(monitor + "HDMI-1/workspace0/last-image").toString(), "/old.png");
    EXPECT_EQ(FolderFiles().size(), 4);
}

// xfdesktop names its monitors itself; with no backdrop in the channel and no screen to
// name (no display here) there is nothing it would read.
TEST_F(XfceDesktopTest, EmptyChannelWithoutScreensIsAnErrorAndKeepsNoCopy) {
    ResetChannel();
    auto desktop = platform::CreateDesktop("xfce");
    try {
        Change(*desktop, kPlacementValues[1]);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("/backdrop")) << error.what();
    }
    EXPECT_EQ(FolderFiles(), QStringList{"Wallpaper.bmp"});
}

}  // namespace

#include "DesktopDBusTest.moc"
