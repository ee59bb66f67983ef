// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/ScanFolder.h"

#include <gtest/gtest.h>

#include "support/QtPrinting.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/DirectoryEntries.h"
#include "scan/FileName.h"
#include "scan/ScanTree.h"
#include "support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

QStringList Scan(const QString& folder, const QString& pattern) {
    StringList list;
    ScanFolder(folder, pattern, list, false);
    return list.Items();
}

// What the scan must give, worked out from the directory order as the standard library's
// iterator (readdir below) delivers it: a folder's own hits, then each subfolder's tree.
void HitsInDirectoryOrder(const fs::path& folder, const QString& prefix,
                          const std::function<bool(const std::string&)>& wanted,
                          QStringList& hits) {
    std::vector<fs::directory_entry> entries(fs::directory_iterator(folder), {});
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() && wanted(name)) hits.append(prefix + DecodeFileName(name));
    }
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            HitsInDirectoryOrder(entry.path(), prefix + DecodeFileName(name) + '/', wanted, hits);
        }
    }
}

bool EndsWithJpgIgnoringCase(const std::string& name) {
    return name.size() >= 4 &&
           QString::fromStdString(name.substr(name.size() - 4)).toLower() == ".jpg";
}

TEST(ScanFolder, FollowsDirectoryOrderOwnFilesBeforeSubfolders) {
    ScanTree tree;
    tree.Files({"b.jpg", "a.JPG", "notes.txt", ".hidden.jpg", "c.jpg", "sub1/x.jpg",
                "sub1/deep/y.jpg", "sub1/z.jpg", "sub2/w.jpg", "sub2/w.png",
                "Urlaub.jpg/inside.jpg", "Urlaub.jpg/deeper/also.jpg", "empty.jpeg/none.txt"});
    for (int i = 0; i < 20; ++i) tree.Files({"many/f" + std::to_string(i) + ".jpg"});

    QStringList expected;
    HitsInDirectoryOrder(tree.Native(), tree.Root(), EndsWithJpgIgnoringCase, expected);
    ASSERT_EQ(expected.size(), 30);
    EXPECT_EQ(Scan(tree.Root(), "*.jpg"), expected);
    EXPECT_TRUE(expected.contains(tree.Root() + ".hidden.jpg"));
    EXPECT_FALSE(expected.contains(tree.Root() + "Urlaub.jpg"));
}

TEST(ScanFolder, FolderWithOrWithoutTrailingSlashGivesTheSameHits) {
    ScanTree tree;
    tree.Files({"one.jpg", "sub/two.jpg"});
    const QString withSlash = tree.Root();
    const QString withoutSlash = withSlash.chopped(1);
    const QStringList hits = Scan(withoutSlash, "*.jpg");
    EXPECT_EQ(hits, Scan(withSlash, "*.jpg"));
    EXPECT_EQ(hits.size(), 2);
    for (const QString& hit : hits) EXPECT_TRUE(hit.startsWith(withSlash)) << hit.toStdString();
}

TEST(ScanFolder, AppendsOrClearsFirst) {
    ScanTree tree;
    tree.Files({"a.png", "b.jpg", "sub/c.png", "sub/d.jpg"});
    StringList list;
    list.Add("kept");
    ScanFolder(tree.Root(), "*.jpg", list, false);
    ScanFolder(tree.Root(), "*.png", list, false);
    const QString r = tree.Root();
    EXPECT_EQ(list.Items(),
              QStringList({"kept", r + "b.jpg", r + "sub/d.jpg", r + "a.png", r + "sub/c.png"}));

    ScanFolder(tree.Root(), "*.png", list, true);
    EXPECT_EQ(list.Items(), QStringList({r + "a.png", r + "sub/c.png"}));
    ScanFolder("", "*.png", list, true);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(ScanFolder, MissingFolderOrEmptyPatternAddsNothing) {
    ScanTree tree;
    tree.Files({"a.jpg"});
    EXPECT_TRUE(Scan(tree.Root() + "missing/", "*.jpg").isEmpty());
    EXPECT_TRUE(Scan(tree.Root(), "").isEmpty());
    EXPECT_TRUE(Scan(tree.Root() + "a.jpg", "*").isEmpty());  // a file, not a folder
}

TEST(ScanFolder, SortedListPlacesEveryHit) {
    ScanTree tree;
    tree.Files({"b.jpg", "A.jpg", "sub/a.jpg"});
    StringList list(true);
    ScanFolder(tree.Root(), "*.jpg", list, false);
    ScanFolder(tree.Root(), "*.JPG", list, false);
    const QString r = tree.Root();
    EXPECT_EQ(list.Items(), QStringList({r + "A.jpg", r + "b.jpg", r + "sub/a.jpg"}));
}

// Of two entries of folder, the one its directory order gives first.
std::string FirstInDirectoryOrder(const fs::path& folder, const std::string& one,
                                  const std::string& other) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == one || name == other) return name;
    }
    return {};
}

TEST(ScanFolder, LinksAreFollowedButNoFolderIsReadTwice) {
    ScanTree tree;
    tree.Files({"top.jpg", "a/in-a.jpg", "a/b/in-b.jpg", "other/in-other.jpg"});
    fs::create_directory_symlink(tree.Native(), tree.Native("a/b/to-root"));
    fs::create_directory_symlink("..", tree.Native("a/b/up"));
    fs::create_directory_symlink(tree.Native("other"), tree.Native("a/to-other"));
    fs::create_symlink(tree.Native("top.jpg"), tree.Native("a/file-link.jpg"));
    fs::create_symlink(tree.Native("gone"), tree.Native("a/dangling.jpg"));

    const QStringList hits = Scan(tree.Root(), "*.jpg");
    const QString r = tree.Root();
    // "other" is reached directly and through a/to-other: its hit carries the path the
    // search meets first, which the root's directory order decides.
    const QString inOther = FirstInDirectoryOrder(tree.Native(), "a", "other") == "a"
                                ? r + "a/to-other/in-other.jpg"
                                : r + "other/in-other.jpg";
    // A link to a folder is searched like a folder, a link to a file or to nothing is an
    // entry like a file.
    for (const QString& expected : {r + "top.jpg", r + "a/in-a.jpg", r + "a/b/in-b.jpg", inOther,
                                    r + "a/file-link.jpg", r + "a/dangling.jpg"}) {
        EXPECT_EQ(hits.count(expected), 1) << expected.toStdString();
    }
    EXPECT_EQ(hits.size(), 6) << hits.join('\n').toStdString();
}

// Twenty levels, each with two links to the next: a million paths, twenty folders.
TEST(ScanFolder, TreeOfLinksToLinksEndsWithEachFolderOnceUnderThePathMetFirst) {
    constexpr int kLevels = 20;
    ScanTree tree;
    const auto level = [](int n) { return "level" + std::to_string(n); };
    for (int n = 0; n < kLevels; ++n) {
        tree.Files({level(n) + "/picture" + std::to_string(n) + ".jpg"});
        if (n + 1 == kLevels) break;
        for (const char* link : {"one", "two"}) {
            fs::create_directory_symlink("../" + level(n + 1), tree.Native(level(n) + "/" + link));
        }
    }

    QStringList expected;
    QString path = tree.Root() + QString::fromStdString(level(0)) + '/';
    for (int n = 0; n < kLevels; ++n) {
        expected << path + "picture" + QString::number(n) + ".jpg";
        path += QString::fromStdString(FirstInDirectoryOrder(tree.Native(level(n)), "one", "two")) +
                '/';
    }
    EXPECT_EQ(Scan(tree.Root() + QString::fromStdString(level(0)), "*.jpg"), expected);
}

// Mounted file systems of the kernel's, read from the mount table: the test may ask for
// them by name, the scan never does.
std::vector<std::string> KernelMountPoints() {
    const std::set<std::string> kernelTypes{"proc",   "sysfs",    "cgroup",  "cgroup2",    "devpts",
                                            "mqueue", "debugfs",  "tracefs", "securityfs", "pstore",
                                            "bpf",    "configfs", "fusectl"};
    std::vector<std::string> points;
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, type, rest;
    while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
        if (kernelTypes.count(type)) points.push_back(point);
    }
    return points;
}

TEST(ScanFolder, FileSystemsOfTheKernelAreNeitherReadNorSearched) {
    const std::vector<std::string> kernel = KernelMountPoints();
    ASSERT_FALSE(kernel.empty());
    platform::FolderListing listing;
    for (const std::string& point : kernel) {
        EXPECT_FALSE(platform::ReadFolder(point + '/', listing)) << point;
        EXPECT_TRUE(listing.entries.empty()) << point;
    }
    ScanTree tree;
    tree.Files({"mine.txt"});
    EXPECT_TRUE(platform::ReadFolder(tree.Native().string() + '/', listing));
    EXPECT_EQ(listing.entries.size(), 1u);
    if (fs::is_directory("/dev/shm")) {
        EXPECT_TRUE(platform::ReadFolder("/dev/shm/", listing));
    }

    // Linked into a tree, /proc and /sys, full of files as they are, add nothing.
    for (size_t i = 0; i < kernel.size(); ++i) {
        fs::create_directory_symlink(kernel[i], tree.Native("kernel" + std::to_string(i)));
    }
    EXPECT_EQ(Scan(tree.Root(), "*"), QStringList({tree.Root() + "mine.txt"}));
}

TEST(ScanFolder, StopEndsTheSearchBeforeTheNextFolder) {
    ScanTree tree;
    tree.Files({"a/one.jpg", "b/two.jpg", "c/three.jpg", "c/d/four.jpg"});
    std::atomic<bool> stop{false};
    QStringList hits;
    SearchFolderTree(
        tree.Root(), {"*.jpg"},
        [&](size_t, const QString& hit) {
            hits << hit;
            stop = true;
        },
        &stop);
    EXPECT_EQ(hits.size(), 1) << hits.join('\n').toStdString();
}

TEST(ScanFolder, UnreadableFolderContributesNothingAndTheSearchGoesOn) {
    ScanTree tree;
    tree.Files({"a/first.jpg", "locked/hidden.jpg", "locked/sub/deeper.jpg", "z/last.jpg"});
    fs::permissions(tree.Native("locked"), fs::perms::none);
    const QString r = tree.Root();
    const auto failure = testsupport::RunUnprivileged([&]() -> std::string {
        const QStringList hits = Scan(r, "*.jpg");
        const QStringList expected{r + "a/first.jpg", r + "z/last.jpg"};
        if (QSet<QString>(hits.begin(), hits.end()) ==
            QSet<QString>(expected.begin(), expected.end())) {
            return {};
        }
        return "hits: " + hits.join(", ").toStdString();
    });
    fs::permissions(tree.Native("locked"), fs::perms(0755));
    if (!failure) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(*failure, "");
}

TEST(ScanFolder, NamesWithBlanksUmlautsAndBytesThatAreNotUtf8) {
    ScanTree tree;
    const std::string latin1Name = "M\xfcnchen \xff.jpg";
    tree.Files({"Sommer am See.JPG", "\xc3\x84pfel und \xc3\x9f.jpg", latin1Name,
                "Ordner mit \xc3\xb6/bild.jpg", "alt \xe9/im alten.jpg", "kein bild.txt"});

    const QStringList hits = Scan(tree.Root(), "*.jpg");
    const QString r = tree.Root();
    EXPECT_EQ(hits.size(), 5) << hits.join('\n').toStdString();
    EXPECT_TRUE(hits.contains(r + "Sommer am See.JPG"));
    EXPECT_TRUE(hits.contains(r + QString::fromUtf8("\xc3\x84pfel und \xc3\x9f.jpg")));
    EXPECT_TRUE(hits.contains(r + QString::fromUtf8("Ordner mit \xc3\xb6/bild.jpg")));
    // Every hit, the undecodable ones included, names its file.
    for (const QString& hit : hits) {
        EXPECT_TRUE(fs::is_regular_file(EncodeFileName(hit).toStdString())) << hit.toStdString();
    }
    EXPECT_EQ(Scan(tree.Root(), QString::fromUtf8("\xc3\xa4*")),
              QStringList({r + QString::fromUtf8("\xc3\x84pfel und \xc3\x9f.jpg")}));
}

}  // namespace
