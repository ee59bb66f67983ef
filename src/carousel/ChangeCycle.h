// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "scan/StringList.h"

// Whether two paths name the same picture: their file-name parts are equal once the
// letters A to Z are lower-cased (no other letter is folded).
bool SameImageName(const QString& path, const QString& otherPath);

// Whether a file (not a folder) exists at the path; paths that carry bytes which are
// not UTF-8 are found as well.
bool ImageFileExists(const QString& path);

struct PickRules {
    bool sequential = false;
    QString lastname;
    QStringList alsoAvoided;              // names passed over like the last picture's
    std::function<int(int)> RandomBelow;  // uniform in 0 .. n - 1
    std::function<bool(const QString&)> FileExists = ImageFileExists;
};

// The pick of the change cycle. Sequential: the entry after num (wrapping to 0, also
// from any index outside the list). Random: a uniform draw. A candidate with the last
// picture's file name or without its file is passed over. Each entry is tried at most
// once, so the pick ends; without an acceptable entry the result is empty. num holds
// the index of the last entry tried.
std::optional<int> PickNextImage(const StringList& list, int& num, const PickRules& rules);

// The pictures of one change on `monitors` monitors, left to right: each the next pick by
// the rules, passing over the names of the rules and those picked before it in this
// change; none found gives an empty result. When fewer such pictures are left than
// monitors, the rest are picked among the rules' names too (never a name twice in the
// change), and only when even those run short do the ones found repeat in their order.
std::vector<int> PickImagesForMonitors(const StringList& list, int& num, PickRules rules,
                                       int monitors);
