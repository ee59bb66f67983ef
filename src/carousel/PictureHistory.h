// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

// The pictures of one change, left to right, and which of them the primary monitor shows.
struct ShownPictures {
    QStringList names;
    int primary = 0;

    bool operator==(const ShownPictures&) const = default;
};

// The changes this run has shown, the latest last, and which of them shows now. Held in
// memory only: a new run starts without one.
class PictureHistory {
  public:
    static constexpr int kLimit = 100;
    using FileExists = std::function<bool(const QString&)>;

    // A change to new pictures: the changes stepped back over are dropped, and the oldest
    // once more than kLimit are kept.
    void Record(const ShownPictures& shown);
    // The nearest change before (Back) or after (Forward) the one shown whose files all
    // still exist, which becomes the one shown; nothing when there is none.
    std::optional<ShownPictures> Back(const FileExists& exists);
    std::optional<ShownPictures> Forward(const FileExists& exists);
    bool CanGoBack(const FileExists& exists) const;

    int Size() const { return static_cast<int>(changes_.size()); }

  private:
    // The index of the nearest change from the one shown in the step's direction whose
    // files all exist; -1 when there is none.
    int Nearest(int step, const FileExists& exists) const;
    std::optional<ShownPictures> Go(int step, const FileExists& exists);

    std::deque<ShownPictures> changes_;
    int current_ = -1;
};
