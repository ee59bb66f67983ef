// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/FileAccess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "scan/FileName.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FileState;
using testsupport::StateOf;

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

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The one name in the folder that starts with `prefix`.
    std::string NameStartingWith(const std::string& prefix) const {
        std::string found;
        for (const std::string& name : Names()) {
            if (name.rfind(prefix, 0) != 0) continue;
            EXPECT_TRUE(found.empty()) << "two names start with " << prefix;
            found = name;
        }
        return found;
    }

    size_t EntriesInFolder() const {
        return size_t(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    QTemporaryDir root_;
    std::string folder_;
};

// A save in a process of its own that has opened its new file and waits to be ended.
class SaveInAnotherProcess {
  public:
    explicit SaveInAnotherProcess(const QString& name) {
        if (pipe(ready_) != 0 || pipe(go_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready_[0]);
            close(go_[1]);
            SaveFile file(name);
            const bool opened = file.open() && file.write("neu", 3) == 3;
            char signal = opened ? 'o' : 'x';
            if (write(ready_[1], &signal, 1) != 1 || !opened) _exit(2);
            _exit(read(go_[0], &signal, 1) == 1 && file.commit() ? 0 : 1);
        }
        close(std::exchange(ready_[1], -1));
        close(std::exchange(go_[0], -1));
        char signal = 0;
        opened_ = pid_ > 0 && read(ready_[0], &signal, 1) == 1 && signal == 'o';
    }
    ~SaveInAnotherProcess() {
        if (pid_ > 0) Kill();
        for (const int end : {ready_[0], ready_[1], go_[0], go_[1]})
            if (end >= 0) close(end);
    }
    SaveInAnotherProcess(const SaveInAnotherProcess&) = delete;
    SaveInAnotherProcess& operator=(const SaveInAnotherProcess&) = delete;

    bool Opened() const { return opened_; }

    // As a kill while it writes: its new file stays behind.
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // True when the save went through.
    bool Commit() {
        if (pid_ <= 0) return false;
        const char go = 'c';
        int status = 0;
        const bool told = write(go_[1], &go, 1) == 1;
        const bool ended = waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return told && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    pid_t pid_ = -1;
    bool opened_ = false;
    int ready_[2] = {-1, -1};
    int go_[2] = {-1, -1};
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

// A file its owner made read-only is kept as it is, even by root (who could write it),
// whether it was so before the save began or became so while the save was written.
TEST_F(FileAccessTest, AFileWithoutItsOwnersWriteBitIsNeverReplaced) {
    struct Case {
        const char* name;
        mode_t mode;
        bool beforeOpen;
    };
    const Case cases[] = {
        {"read-only for all", 0444, true},
        {"read-only for the owner only", 0466, true},
        {"no access at all", 0000, true},
        {"read-only and executable", 0555, true},
        {"made read-only while written", 0444, false},
        {"made read-only for the owner while written", 0464, false},
    };
    const QString unwritable = QString::fromUtf8(std::strerror(EACCES));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ + "Wallpaper.bmp";
        fs::remove(path);
        testsupport::WriteFile(path, "alt");
        SaveFile file(Name("Wallpaper.bmp"));
        if (c.beforeOpen) {
            ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
            const FileState before = StateOf(path);
            EXPECT_FALSE(file.open());
            EXPECT_EQ(file.errorString(), unwritable);
            EXPECT_EQ(StateOf(path), before);
        } else {
            ASSERT_TRUE(file.open()) << file.errorString().toStdString();
            ASSERT_EQ(file.write("neu", 3), 3);
            ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
            const FileState before = StateOf(path);
            EXPECT_FALSE(file.commit());
            EXPECT_EQ(file.errorString(), unwritable);
            EXPECT_EQ(StateOf(path), before);
        }
        EXPECT_EQ(Names(), std::set<std::string>{"Wallpaper.bmp"}) << "no new file stays";
    }
    // Made writable again, it is replaced as before, and keeps its mode.
    const std::string path = folder_ + "Wallpaper.bmp";
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    Save(Name("Wallpaper.bmp"), "neu");
    EXPECT_EQ(StateOf(path).bytes, "neu");
    EXPECT_EQ(StateOf(path).mode, 0644u);
}

// A link's target decides, as the target is what a save replaces.
TEST_F(FileAccessTest, AReadOnlyFileBehindALinkIsKept) {
    const std::string real = folder_ + "real.ini";
    testsupport::WriteFile(real, "alt");
    ASSERT_EQ(chmod(real.c_str(), 0444), 0);
    fs::create_symlink(real, folder_ + "link.ini");
    const FileState before = StateOf(real);
    SaveFile file(Name("link.ini"));
    EXPECT_FALSE(file.open());
    EXPECT_EQ(StateOf(real), before);
    EXPECT_TRUE(fs::is_symlink(folder_ + "link.ini"));
}

// The new file of a save a kill cut short goes at the next start; that of a save still
// under way stays, so that the save still goes through.
TEST_F(FileAccessTest, StaleSaveFilesOfWritersNoLongerRunningAreRemoved) {
    testsupport::WriteFile(folder_ + "motivkarussell.ini", "alt");
    for (const char* target : {"motivkarussell.ini", "Wallpaper.list"}) {
        SaveInAnotherProcess killed(Name(target));
        ASSERT_TRUE(killed.Opened());
        killed.Kill();
    }
    const std::string dead = NameStartingWith("Wallpaper.list.new-");
    const std::string deadIni = NameStartingWith("motivkarussell.ini.new-");
    ASSERT_FALSE(dead.empty() || deadIni.empty());
    const std::string deadSuffix = dead.substr(std::string("Wallpaper.list").size());

    SaveFile mine(Name("motivkarussell.bak"));
    ASSERT_TRUE(mine.open());
    ASSERT_EQ(mine.write("neu", 3), 3);
    const std::string mineName = NameStartingWith("motivkarussell.bak.new-");
    SaveInAnotherProcess running(Name("Wallpaper.bmp"));
    ASSERT_TRUE(running.Opened());
    const std::string runningName = NameStartingWith("Wallpaper.bmp.new-");

    // ".new-<pid>-<start>-<boot>-<random>", as this process names its new files.
    std::vector<std::string> field;
    std::stringstream fields(mineName.substr(std::string("motivkarussell.bak.new-").size()));
    for (std::string part; std::getline(fields, part, '-');) field.push_back(part);
    ASSERT_EQ(field.size(), 4u) << mineName;
    const std::string otherBoot = std::string(field[2][0] == '0' ? "1" : "0") + field[2].substr(1);
    const std::set<std::string> stale = {
        // This process's pid, as a process before it that had the pid would leave it.
        "a.ini.new-" + field[0] + "-1" + field[1] + "-" + field[2] + "-" + field[3],
        // This process's pid and start, but of an earlier boot.
        "b.ini.new-" + field[0] + "-" + field[1] + "-" + otherBoot + "-" + field[3],
    };
    for (const std::string& name : stale) testsupport::WriteFile(folder_ + name, "x");

    // Named nearly like a dead writer's new file, but not as the program names its own.
    const std::string deadFields = deadSuffix.substr(std::string(".new-").size());
    const std::string foreign[] = {
        "notes.txt",
        "keep.ini.new-abcdefgh",
        deadSuffix,
        "keep.ini.old-" + deadFields,
        "keep.ini" + deadSuffix + ".txt",
        "keep.ini" + deadSuffix.substr(0, deadSuffix.size() - 1),
        "keep.ini" + deadSuffix.substr(0, deadSuffix.size() - 1) + "A",
        "keep.ini.new-x" + deadFields,
        "keep.ini.new--" + deadFields,
    };
    for (const std::string& name : foreign) testsupport::WriteFile(folder_ + name, "x");
    // Only files go: a folder or a link of that name stays.
    fs::create_directory(folder_ + "folder" + deadSuffix);
    fs::create_symlink(folder_ + "motivkarussell.ini", folder_ + "link" + deadSuffix);

    const std::set<std::string> before = Names();
    EXPECT_EQ(RemoveStaleSaveFiles(DecodeFileName(folder_)), int(stale.size()) + 2);
    std::set<std::string> expected = before;
    for (const std::string& name : stale) expected.erase(name);
    expected.erase(dead);
    expected.erase(deadIni);
    EXPECT_EQ(Names(), expected);
    EXPECT_TRUE(expected.count(mineName) && expected.count(runningName));

    EXPECT_TRUE(running.Commit());
    EXPECT_EQ(testsupport::ReadFile(folder_ + "Wallpaper.bmp"), "neu");
    EXPECT_TRUE(mine.commit()) << mine.errorString().toStdString();
    EXPECT_EQ(RemoveStaleSaveFiles(DecodeFileName(folder_)), 0);
    EXPECT_EQ(RemoveStaleSaveFiles(Name("gone")), 0);
}

}  // namespace
