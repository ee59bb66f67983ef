// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <QDir>

#include <functional>

#include "SettingsTestSupport.h"
#include "settings/IniDocument.h"
#include "settings/SettingsBackup.h"
#include "support/TestFiles.h"

namespace {

class SettingsBackup : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString SettingsFile() const { return dir_.filePath("motivkarussell.ini"); }
    QString BackupFile() const { return dir_.filePath("motivkarussell.bak"); }

    // A settings file as a whole save leaves it.
    void WriteCompleteSave(int colour) {
        IniDocument doc(SettingsFile());
        doc.WriteInteger("Hintergrund", "Farbe", colour);
        MarkWrittenCompletely(doc);
        doc.UpdateFile();
    }

    static ino_t Inode(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }

    QTemporaryDir dir_;
};

TEST_F(SettingsBackup, FirstStartCreatesNothing) {
    GuardSettingsFile(SettingsFile());
    EXPECT_FALSE(QFile::exists(SettingsFile()));
    EXPECT_FALSE(QFile::exists(BackupFile()));
}

TEST_F(SettingsBackup, CompleteFileRefreshesTheBackupByteForByteAndOnlyWhenItDiffers) {
    WriteCompleteSave(0x123456);
    WriteBytes(BackupFile(), "alt");
    const QByteArray before = ReadBytes(SettingsFile());

    GuardSettingsFile(SettingsFile());
    EXPECT_EQ(ReadBytes(BackupFile()), before);
    EXPECT_EQ(ReadBytes(SettingsFile()), before) << "guarding writes nothing to the file";

    // A backup that is up to date is not written again (each write is synced).
    const ino_t backupInode = Inode(BackupFile());
    GuardSettingsFile(SettingsFile());
    EXPECT_EQ(Inode(BackupFile()), backupInode);
}

// A save that broke off, one that marked itself unfinished and a file that is gone all
// come back from the backup.
TEST_F(SettingsBackup, FileWithoutTheCompletionMarkIsReplacedByTheBackup) {
    const struct {
        const char* damage;
        std::function<void(const QString&)> apply;
    } cases[] = {
        {"the mark's line is gone",
         [](const QString& file) {
             WriteBytes(file, ReadBytes(file).replace("WroteSuccesful=1\r\n", ""));
         }},
        {"the mark says unfinished",
         [](const QString& file) {
             WriteBytes(file, ReadBytes(file).replace("WroteSuccesful=1", "WroteSuccesful=0"));
         }},
        {"the file is deleted", [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        QFile::remove(BackupFile());
        WriteCompleteSave(0x00563412);
        GuardSettingsFile(SettingsFile());  // the next start makes the backup
        const QByteArray backup = ReadBytes(BackupFile());
        WriteCompleteSave(0xFFFFFF);
        c.apply(SettingsFile());

        GuardSettingsFile(SettingsFile());
        EXPECT_EQ(ReadBytes(SettingsFile()), backup);
        EXPECT_EQ(IniDocument(SettingsFile()).ReadInteger("Hintergrund", "Farbe", 0), 0x00563412);
    }
}

TEST_F(SettingsBackup, DamagedFileWithoutBackupStaysAsItIs) {
    WriteBytes(SettingsFile(), "[hintergrundbildeinstellungen]\r\nfilter=*.gif\r\n\r\n");
    GuardSettingsFile(SettingsFile());
    EXPECT_EQ(ReadBytes(SettingsFile()), "[hintergrundbildeinstellungen]\r\nfilter=*.gif\r\n\r\n");
    EXPECT_FALSE(QFile::exists(BackupFile()));
}

// A read-only target is left alone as quietly as any copy that fails.
TEST_F(SettingsBackup, ReadOnlyTargetIsKept) {
    // The mark decides which way the copy goes: to the backup or from it.
    struct Case {
        const char* name;
        bool markedComplete;
    };
    const Case cases[] = {
        {"a read-only backup is not refreshed", true},
        {"a read-only settings file is not restored", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(SettingsFile());
        QFile::remove(BackupFile());
        WriteBytes(BackupFile(),
                   "[Hintergrund]\r\nFarbe=1\r\n\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n");
        WriteCompleteSave(0x123456);
        if (!c.markedComplete) {
            WriteBytes(SettingsFile(),
                       ReadBytes(SettingsFile()).replace("WroteSuccesful=1\r\n", ""));
        }
        const QString targetFile = c.markedComplete ? BackupFile() : SettingsFile();
        const std::string target = QFile::encodeName(targetFile).toStdString();
        ASSERT_EQ(chmod(target.c_str(), 0444), 0);
        const testsupport::FileState before = testsupport::StateOf(target);
        EXPECT_NO_THROW(GuardSettingsFile(SettingsFile()));
        EXPECT_EQ(testsupport::StateOf(target), before);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2);
    }
}

TEST_F(SettingsBackup, UnreadableFileGoesToTheCaller) {
    ASSERT_TRUE(QDir().mkpath(SettingsFile()));  // a folder where the file should be
    EXPECT_THROW(GuardSettingsFile(SettingsFile()), std::runtime_error);
}

}  // namespace
