// SPDX-License-Identifier: GPL-3.0-or-later
// What the install puts where desktops look.
#include "ProgramFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace e2e {
namespace {

TEST(Install, PutsProgramLauncherAndIconWhereDesktopsFindThem) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.start("cmake", {"--install", MK_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(prefix.path() + "/bin/motivkarussell").isExecutable());
    EXPECT_TRUE(
        QFile::exists(prefix.path() + "/share/icons/hicolor/scalable/apps/motivkarussell.svg"));
    const QByteArray launcher =
        FileBytes(prefix.path() + "/share/applications/motivkarussell.desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Motivkarussell\n",
                             "\nExec=motivkarussell -show\n", "\nIcon=motivkarussell\n"})
        EXPECT_TRUE(launcher.contains(line)) << line;
}

}  // namespace
}  // namespace e2e
