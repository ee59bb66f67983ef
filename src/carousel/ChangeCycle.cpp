// SPDX-License-Identifier: GPL-3.0-or-later
#include "carousel/ChangeCycle.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <utility>
#include <vector>

#include "scan/AsciiCase.h"
#include "scan/FileAccess.h"
#include "scan/FileName.h"

namespace {

bool Acceptable(const QString& candidate, const PickRules& rules) {
    const auto sameName = [&](const QString& name) { return SameImageName(candidate, name); };
    return !sameName(rules.lastname) &&
           std::none_of(rules.alsoAvoided.begin(), rules.alsoAvoided.end(), sameName) &&
           rules.FileExists(candidate);
}

int NextSequential(int num, int count) {
    const qint64 next = qint64(num) + 1;  // no overflow at INT_MAX
    return next < 0 || next >= count ? 0 : static_cast<int>(next);
}

}  // namespace

bool SameImageName(const QString& path, const QString& otherPath) {
    return LowerAsciiLetters(FileNamePart(path)) == LowerAsciiLetters(FileNamePart(otherPath));
}

bool ImageFileExists(const QString& path) {
    std::error_code error;
    const std::filesystem::path file = NativePath(path);
    return std::filesystem::exists(file, error) && !std::filesystem::is_directory(file, error);
}

std::optional<int> PickNextImage(const StringList& list, int& num, const PickRules& rules) {
    const int count = list.Count();
    if (rules.sequential) {
        for (int tries = 0; tries < count; ++tries) {
            num = NextSequential(num, count);
            if (Acceptable(list.At(num), rules)) return num;
        }
        return std::nullopt;
    }
    // Draw among the entries not tried yet; the table of them is made only after the
    // first rejection, so a plain change costs no allocation on a long list.
    std::vector<int> untried;
    for (int remaining = count; remaining > 0; --remaining) {
        const int draw = rules.RandomBelow(remaining);
        num = untried.empty() ? draw : untried[static_cast<size_t>(draw)];
        if (Acceptable(list.At(num), rules)) return num;
        if (untried.empty()) {
            untried.resize(static_cast<size_t>(count));
            std::iota(untried.begin(), untried.end(), 0);
        }
        std::swap(untried[static_cast<size_t>(draw)], untried[static_cast<size_t>(remaining - 1)]);
    }
    return std::nullopt;
}

namespace {

// Picks until every monitor has a picture or no acceptable one is left, each pick passed
// over by the ones after it.
void PickUntilEachMonitorHasOne(const StringList& list, int& num, PickRules& rules, int monitors,
                                std::vector<int>& picks) {
    while (int(picks.size()) < monitors) {
        const std::optional<int> pick = PickNextImage(list, num, rules);
        if (!pick) return;
        picks.push_back(*pick);
        rules.alsoAvoided.append(list.At(*pick));
    }
}

}  // namespace

std::vector<int> PickImagesForMonitors(const StringList& list, int& num, PickRules rules,
                                       int monitors) {
    std::vector<int> picks;
    PickUntilEachMonitorHasOne(list, num, rules, monitors, picks);
    if (picks.empty()) return picks;
    // A picture of the previous change on another monitor looks new there; the same one on
    // two monitors at once never does.
    rules.lastname.clear();
    rules.alsoAvoided.clear();
    for (const int pick : picks) rules.alsoAvoided.append(list.At(pick));
    PickUntilEachMonitorHasOne(list, num, rules, monitors, picks);
    const size_t found = picks.size();
    for (size_t i = found; i < size_t(monitors); ++i) picks.push_back(picks[i % found]);
    return picks;
}
