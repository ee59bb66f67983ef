#include <sys/stat.h>

#include <QDir>

#include "SettingsTestSupport.h"
#include "settings/IniDocument.h"
#include "settings/SettingsBackup.h"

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

TEST_F(SettingsBackup, FileWithoutTheCompletionMarkIsReplacedByTheBackup) {
    WriteCompleteSave(0x00563412);
    GuardSettingsFile(SettingsFile());  // the next start makes the backup
    const QByteArray backup = ReadBytes(BackupFile());
    WriteCompleteSave(0xFFFFFF);
    // The damage: the line that proves a complete save is gone.
    WriteBytes(SettingsFile(), ReadBytes(SettingsFile()).replace("WroteSuccesful=1\r\n", ""));

    GuardSettingsFile(SettingsFile());
    EXPECT_EQ(ReadBytes(SettingsFile()), backup);
    EXPECT_EQ(IniDocument(SettingsFile()).ReadInteger("Hintergrund", "Farbe", 0), 0x00563412);
}

TEST_F(SettingsBackup, DamagedFileWithoutBackupStaysAsItIs) {
    WriteBytes(SettingsFile(), "[hintergrundbildeinstellungen]\r\nfilter=*.gif\r\n\r\n");
    GuardSettingsFile(SettingsFile());
    EXPECT_EQ(ReadBytes(SettingsFile()), "[hintergrundbildeinstellungen]\r\nfilter=*.gif\r\n\r\n");
    EXPECT_FALSE(QFile::exists(BackupFile()));
}

TEST_F(SettingsBackup, UnreadableFileGoesToTheCaller) {
    ASSERT_TRUE(QDir().mkpath(SettingsFile()));  // a folder where the file should be
    EXPECT_THROW(GuardSettingsFile(SettingsFile()), std::runtime_error);
}

}  // namespace
