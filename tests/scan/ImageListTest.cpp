// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/ImageList.h"

#include <gtest/gtest.h>

#include "support/QtPrinting.h"

#include "scan/ScanFolder.h"
#include "scan/ScanTree.h"

namespace {

TEST(SplitFilter, EverySemicolonSeparatesAndEveryPieceCounts) {
    const std::vector<std::pair<QString, QStringList>> cases{
        {"", {}},
        {"*.jpg", {"*.jpg"}},
        {"*.jpg;*.jpeg;*.png", {"*.jpg", "*.jpeg", "*.png"}},
        {"*.jpg; *.png ", {"*.jpg", " *.png "}},
        {";*.jpg;", {"", "*.jpg", ""}},
        {";", {"", ""}},
        {"*.jpg;;*.png", {"*.jpg", "", "*.png"}},
    };
    for (const auto& [filter, pieces] : cases) {
        EXPECT_EQ(SplitFilter(filter), pieces) << filter.toStdString();
    }
}

class ScanImageListTest : public testing::Test {
  protected:
    void SetUp() override {
        tree_.Files({"a.jpg", "b.png", "c.jpeg", " d.png", "sub/e.jpg", "sub/f.PNG"});
    }
    ScanTree tree_;
};

TEST_F(ScanImageListTest, PiecesAreScannedInFilterOrderAndAppended) {
    StringList list;
    list.Add("earlier");
    ScanImageList(tree_.Root(), "*.jpg;*.jpeg;*.png;", list);
    const QString r = tree_.Root();
    const QStringList expected{"earlier",   r + "a.jpg",  r + "sub/e.jpg", r + "c.jpeg",
                               r + "b.png", r + " d.png", r + "sub/f.PNG"};
    QStringList actual = list.Items();
    // Within one folder the order is the file system's; compare the pieces as groups.
    ASSERT_EQ(actual.size(), expected.size()) << actual.join('\n').toStdString();
    EXPECT_EQ(actual.mid(0, 4), expected.mid(0, 4));
    EXPECT_EQ(QSet<QString>(actual.begin() + 4, actual.begin() + 6),
              QSet<QString>(expected.begin() + 4, expected.begin() + 6));
    EXPECT_EQ(actual.last(), expected.last());
}

TEST_F(ScanImageListTest, GivesWhatOneScanFolderPerPieceGives) {
    tree_.Files({"sub/deep/g.jpg", "sub/deep/h.png", "sub2/i.JPEG", "sub2/j.jpg", "k.txt"});
    for (const bool sorted : {false, true}) {
        for (const QString filter : {"*.jpg;*.jpeg;*.png;", "*.png;*.jpg;*.PNG", ";", "*.*"}) {
            StringList viaPieces(sorted), viaImageList(sorted);
            viaPieces.Add("earlier");
            viaImageList.Add("earlier");
            for (const QString& piece : SplitFilter(filter)) {
                ScanFolder(tree_.Root(), piece, viaPieces, false);
            }
            ScanImageList(tree_.Root(), filter, viaImageList);
            EXPECT_EQ(viaImageList.Items(), viaPieces.Items())
                << filter.toStdString() << (sorted ? " sorted" : " unsorted");
        }
    }
}

TEST_F(ScanImageListTest, BlankAfterSemicolonSearchesForALeadingBlank) {
    StringList list;
    ScanImageList(tree_.Root(), "*.gif; *.png", list);
    EXPECT_EQ(list.Items(), QStringList({tree_.Root() + " d.png"}));
}

TEST_F(ScanImageListTest, RepeatedPatternListsTwiceUnsortedAndOnceSorted) {
    StringList unsorted, sorted(true);
    ScanImageList(tree_.Root(), "*.jpg;*.JPG", unsorted);
    ScanImageList(tree_.Root(), "*.jpg;*.JPG", sorted);
    const QString r = tree_.Root();
    EXPECT_EQ(unsorted.Items(),
              QStringList({r + "a.jpg", r + "sub/e.jpg", r + "a.jpg", r + "sub/e.jpg"}));
    EXPECT_EQ(sorted.Items(), QStringList({r + "a.jpg", r + "sub/e.jpg"}));
}

}  // namespace
