#include "scan/FileAccess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>

#include "scan/FileName.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

class FileAccessTest : public testing::Test {
  protected:
    // A folder whose name is not UTF-8, as on a stick from an old Windows machine.
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        folder_ = root_.path().toStdString() + "/caf\xE9/";
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    QString Name(const std::string& leaf) const { return DecodeFileName(folder_ + leaf); }

    static void Save(const QString& name, const std::string& content) {
        SaveFile file(name);
        ASSERT_TRUE(file.open()) << file.errorString().toStdString();
        ASSERT_EQ(file.write(content.data(), qint64(content.size())), qint64(content.size()));
        ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    }

    size_t EntriesInFolder() const {
        return size_t(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    QTemporaryDir root_;
    std::string folder_;
};

TEST_F(FileAccessTest, NamesThatAreNotUtf8ReachTheirOwnFile) {
    const QString name = Name("Bild \xE9t\xE9.txt");
    Save(name, "neu");
    EXPECT_EQ(testsupport::ReadFile(folder_ + "Bild \xE9t\xE9.txt"), "neu");
    EXPECT_TRUE(PathExists(name));
    EXPECT_TRUE(FolderExists(DecodeFileName(folder_)));
    EXPECT_FALSE(FolderExists(name));
    EXPECT_EQ(FileSize(name), 3);

    QFile file;
    QString error;
    ASSERT_TRUE(OpenForReading(file, name, error)) << error.toStdString();
    EXPECT_EQ(file.readAll(), "neu");
    file.close();

    EXPECT_TRUE(RemoveFile(name));
    EXPECT_FALSE(PathExists(name));
    EXPECT_FALSE(OpenForReading(file, name, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(FileSize(name), -1);
    EXPECT_TRUE(CreateFolders(Name("a/b\xFC/c")));
    EXPECT_TRUE(fs::is_directory(folder_ + "a/b\xFC/c"));
}

TEST_F(FileAccessTest, ASaveNotCommittedLeavesTheOldFileAndNoTrace) {
    testsupport::WriteFile(folder_ + "keep.ini", "alt");
    {
        SaveFile file(Name("keep.ini"));
        ASSERT_TRUE(file.open());
        file.write("halb", 4);
    }
    EXPECT_EQ(testsupport::ReadFile(folder_ + "keep.ini"), "alt");
    EXPECT_EQ(EntriesInFolder(), 1u);

    SaveFile missingFolder(Name("gone/keep.ini"));
    EXPECT_FALSE(missingFolder.open());
    EXPECT_FALSE(missingFolder.errorString().isEmpty());

    // A folder in the file's place stays, as a plain rename would leave it.
    fs::create_directory(folder_ + "Wallpaper.list");
    SaveFile overFolder(Name("Wallpaper.list"));
    ASSERT_TRUE(overFolder.open());
    overFolder.write("x", 1);
    EXPECT_FALSE(overFolder.commit());
    EXPECT_FALSE(overFolder.errorString().isEmpty());
    EXPECT_TRUE(fs::is_directory(folder_ + "Wallpaper.list"));
    EXPECT_EQ(EntriesInFolder(), 2u);
}

// A settings file kept elsewhere through a link stays a link, and its mode is kept.
TEST_F(FileAccessTest, ASaveReplacesALinksTargetAndKeepsItsPermissions) {
    const std::string real = folder_ + "real.ini";
    testsupport::WriteFile(real, "alt");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, folder_ + "link.ini");
    Save(Name("link.ini"), "neu");
    EXPECT_TRUE(fs::is_symlink(folder_ + "link.ini"));
    EXPECT_EQ(testsupport::ReadFile(real), "neu");
    struct stat status {};
    ASSERT_EQ(stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(EntriesInFolder(), 2u);
}

}  // namespace
