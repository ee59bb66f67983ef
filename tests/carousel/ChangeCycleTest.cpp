// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "carousel/ChangeCycle.h"
#include "support/QtPrinting.h"

namespace {

// Adds the entries in the order given, so a test's expected indices match its position in the
// initializer list.
StringList ListOf(const QStringList& entries) {
    StringList list;
    for (const QString& entry : entries) list.Add(entry);
    return list;
}

// Makes picks predictable: RandomBelow always returns the top of its range (n = 4 gives 3), and
// FileExists reports every path present except those in missing. The set is captured by value, so
// the lambda stays valid after the caller's temporary set is gone.
PickRules Rules(bool sequential, const QString& lastname, const std::set<QString>& missing = {}) {
    PickRules rules;
    rules.sequential = sequential;
    rules.lastname = lastname;
    rules.RandomBelow = [](int n) { return n - 1; };
    rules.FileExists = [missing](const QString& path) { return !missing.count(path); };
    return rules;
}

// Only the part after the last slash is compared, and only A to Z are case-folded. So "Sunset.JPG"
// matches "sunset.jpg", "Äpfel" does not match "äpfel", and a folder named "folder.jpg" plays no
// part.
TEST(SameImageName, FoldsOnlyTheLettersAToZOfTheFileNamePart) {
    const struct {
        QString a, b;
        bool same;
    } cases[] = {
        {"/x/Sunset.JPG", "/y/sunset.jpg", true},
        {"/x/a.jpg", "/x/b.jpg", false},
        {"/x/Äpfel.jpg", "/x/äpfel.jpg", false},
        {"/same/folder.jpg/a.jpg", "/other/a.jpg", true},
        {"/x/a.jpg", "", false},
        {"/x/", "", true},  // an empty file-name part equals the empty last name
    };
    // The streamed pair identifies which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(SameImageName(c.a, c.b), c.same) << c.a.toStdString() << " " << c.b.toStdString();
}

// From num 0 the scan reaches 1, where "ONE.jpg" folds to the last name "one.jpg" and is skipped.
// At 2 the file is missing, so 3 is chosen. The second call starts from 3 and wraps to 0.
TEST(PickNextImage, SequentialSkipsSameNameAndMissingFilesAndWraps) {
    const StringList list = ListOf({"/a/one.jpg", "/b/ONE.jpg", "/c/gone.jpg", "/d/two.jpg"});
    int num = 0;
    EXPECT_EQ(PickNextImage(list, num, Rules(true, "/a/one.jpg", {"/c/gone.jpg"})), 3);
    EXPECT_EQ(num, 3);
    EXPECT_EQ(PickNextImage(list, num, Rules(true, "/d/two.jpg")), 0);
}

TEST(PickNextImage, SequentialStartsAtZeroFromAnyIndexOutsideTheList) {
    const StringList list = ListOf({"/p/0.jpg", "/p/1.jpg"});
    // Each pair is a starting num and the expected pick. Any start below 0 or at or past the list
    // size restarts at 0, including the int extremes, and num is left on the pick.
    const std::pair<int, int> cases[] = {{-1, 0}, {-2, 0}, {-5, 0}, {INT_MIN, 0},
                                         {0, 1},  {1, 0},  {7, 0},  {INT_MAX, 0}};
    for (const auto& [start, expected] : cases) {
        int num = start;
        EXPECT_EQ(PickNextImage(list, num, Rules(true, "")), expected) << start;
        EXPECT_EQ(num, expected) << start;
    }
}

// Three ways to have no candidate: the single entry is the last name, every file is missing, or
// every entry folds to the last name. Both modes must end with no pick rather than loop.
TEST(PickNextImage, EndsWithoutChoiceWhenNoEntryQualifies) {
    const StringList one = ListOf({"/p/only.jpg"});
    const StringList gone = ListOf({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
    const StringList sameName = ListOf({"/x/last.jpg", "/y/LAST.jpg"});
    for (bool sequential : {true, false}) {
        int num = 0;
        int draws = 0;
        PickRules rules = Rules(sequential, "/p/only.jpg");
        EXPECT_FALSE(PickNextImage(one, num, rules));
        rules = Rules(sequential, "", {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
        // The counter shows how many draws the random mode makes before giving up.
        rules.RandomBelow = [&draws](int n) {
            ++draws;
            return n / 2;
        };
        EXPECT_FALSE(PickNextImage(gone, num, rules));
        if (!sequential) {
            EXPECT_EQ(draws, 3);  // every entry tried once
        }
        EXPECT_FALSE(PickNextImage(sameName, num, Rules(sequential, "/z/last.jpg")));
    }
}

// RandomBelow always returns 0 and only "/p/2.jpg" exists. The scan must still reach index 2, and
// num must end on that index.
TEST(PickNextImage, RandomTriesEachEntryOnceAndKeepsTheLastDrawInNum) {
    const StringList list = ListOf({"/p/0.jpg", "/p/1.jpg", "/p/2.jpg", "/p/3.jpg"});
    std::vector<int> tried;
    PickRules rules = Rules(false, "", {"/p/0.jpg", "/p/1.jpg", "/p/3.jpg"});
    // This replaces the missing-set check from Rules, so only this lambda decides existence. It
    // also records each index tried.
    rules.FileExists = [&tried](const QString& path) {
        // Reads the digit after "/p/", which is that path's index.
        tried.push_back(path.mid(3, 1).toInt());
        return path == "/p/2.jpg";
    };
    rules.RandomBelow = [](int) { return 0; };
    int num = -1;
    EXPECT_EQ(PickNextImage(list, num, rules), 2);
    EXPECT_EQ(num, 2);
    // A set as large as the record means no path was checked twice.
    EXPECT_EQ(std::set<int>(tried.begin(), tried.end()).size(), tried.size());
}

// The generator is asked for a draw over the whole list, then over the entries not yet
// tried; so the last entry can come first, and is reached after every rejection.
TEST(PickNextImage, RandomDrawsOverEveryEntryNotTriedYet) {
    const StringList list = ListOf({"/p/0.jpg", "/p/1.jpg", "/p/2.jpg", "/p/3.jpg"});
    const struct {
        const char* what;
        std::set<QString> missing;
        int expected;
        std::vector<int> bounds;
    } cases[] = {
        {"the last entry first", {}, 3, {4}},
        {"the last gone: the last of the rest", {"/p/3.jpg"}, 2, {4, 3}},
        {"all but the first gone", {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"}, 0, {4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> bounds;
        PickRules rules = Rules(false, "", c.missing);
        // Returning n - 1 always takes the last untried entry. Each rejection shrinks the next
        // bound by one, down to 1 when only entry 0 is left.
        rules.RandomBelow = [&bounds](int n) {
            bounds.push_back(n);
            return n - 1;
        };
        int num = 0;
        EXPECT_EQ(PickNextImage(list, num, rules), c.expected);
        EXPECT_EQ(bounds, c.bounds);
    }
}

// Sequential picks make the order visible: monitor by monitor from left to right, each
// passing over the previous change's names and this change's; when too few are left, the
// previous change's fill the rest, and only when even those run short do pictures repeat.
TEST(PickImagesForMonitors, GivesEachMonitorTheNextPictureWithoutRepeatingAName) {
    const StringList list =
        ListOf({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/q/A.JPG", "/p/d.jpg", "/p/gone.jpg"});
    const struct {
        const char* what;
        int num;
        QString lastname;
        QStringList previous;
        int monitors;
        std::vector<int> expected;
        // Holds the num value after the call. In the fill case, num -1 starts the scan at 0.
        // There, a and c are avoided, b is the last name and A.JPG folds to a, so only d (index 4)
        // is new. The two monitors left get 0 and 1, and num ends on 1.
        int numAfter;
    } cases[] = {
        {"one monitor: the plain pick", 0, "/p/a.jpg", {}, 1, {1}, 1},
        {"left to right, from num on", 0, "", {}, 3, {1, 2, 3}, 3},
        {"no name twice in a change, wrapping", 2, "", {}, 3, {3, 4, 1}, 1},
        {"fewer new pictures than monitors: the previous change's fill the rest",
         -1,
         "/p/b.jpg",
         {"/p/a.jpg", "/p/c.jpg"},
         3,
         {4, 0, 1},
         1},
        {"two found for three monitors", 4, "/p/a.jpg", {"/p/b.jpg"}, 3, {2, 4, 0}, 0},
        {"more monitors than names: they repeat", 0, "", {}, 6, {1, 2, 3, 4, 1, 2}, 4},
        {"nothing new: no change", 0, "/p/a.jpg", {"/p/b.jpg", "/p/c.jpg", "/p/d.jpg"}, 2, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Index 5 is always reported missing, so no case can pick it.
        PickRules rules = Rules(true, c.lastname, {"/p/gone.jpg"});
        rules.alsoAvoided = c.previous;
        int num = c.num;
        EXPECT_EQ(PickImagesForMonitors(list, num, rules, c.monitors), c.expected);
        EXPECT_EQ(num, c.numAfter);
    }
}

// Random picks never repeat a name within a change or against the previous one, whatever
// the draws.
TEST(PickImagesForMonitors, RandomPicksAreDistinctAndNewForEveryDraw) {
    // The last name excludes 1 and the avoided name excludes 3, leaving exactly 0, 2 and 4 for
    // three monitors.
    const StringList list = ListOf({"/p/0.jpg", "/p/1.jpg", "/p/2.jpg", "/p/3.jpg", "/p/4.jpg"});
    for (int draw = 0; draw < 5; ++draw) {
        PickRules rules = Rules(false, "/p/1.jpg");
        rules.alsoAvoided = {"/p/3.jpg"};
        // Each draw value shifts which untried entry is chosen, yet the chosen set must not
        // change.
        rules.RandomBelow = [draw](int n) { return draw % n; };
        int num = 0;
        const std::vector<int> picks = PickImagesForMonitors(list, num, rules, 3);
        EXPECT_EQ(std::set<int>(picks.begin(), picks.end()), (std::set<int>{0, 2, 4})) << draw;
    }
}

}  // namespace
