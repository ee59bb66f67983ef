// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/ScanFolder.h"

#include <algorithm>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "platform/DirectoryEntries.h"
#include "scan/FileName.h"
#include "scan/NamePattern.h"

namespace {

using FolderId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

class FolderSearch {
  public:
    FolderSearch(const QStringList& patterns, const FolderHitHandler& onHit,
                 const std::atomic<bool>* stop)
        : onHit_(onHit), stop_(stop) {
        for (const QString& pattern : patterns) patterns_.emplace_back(pattern);
    }

    // folder and nativeFolder name the same folder and end in "/".
    void Search(const QString& folder, const std::string& nativeFolder) {
        if (stop_ && stop_->load(std::memory_order_relaxed)) return;
        // One listing per depth, reused: its storage is allocated once, not per folder.
        if (listings_.size() <= depth_) listings_.emplace_back();
        platform::FolderListing& listing = listings_[depth_];
        const auto firstVisit = [this](std::uint64_t device, std::uint64_t inode) {
            return visited_.insert({device, inode}).second;
        };
        if (!platform::ReadFolder(nativeFolder, listing, firstVisit)) return;
        ++depth_;
        for (const platform::FolderEntry& entry : listing.entries) {
            if (entry.isFolder) continue;
            for (size_t i = 0; i < patterns_.size(); ++i) {
                if (patterns_[i].Matches(entry.name)) onHit_(i, Joined(folder, entry.name));
            }
        }
        for (const platform::FolderEntry& entry : listing.entries) {
            if (entry.isFolder) {
                Search(Joined(folder, entry.name) + '/',
                       nativeFolder + std::string(entry.name) + '/');
            }
        }
        --depth_;
    }

  private:
    static QString Joined(const QString& folder, std::string_view name) {
        QString path;
        path.reserve(folder.size() + static_cast<qsizetype>(name.size()) + 1);
        path.append(folder);
        AppendFileName(path, name);
        return path;
    }

    std::vector<NamePattern> patterns_;
    const FolderHitHandler& onHit_;
    const std::atomic<bool>* stop_;
    // Every folder read so far: a link back up or across to one of them leads nowhere new,
    // and links to links cannot multiply the paths.
    std::set<FolderId> visited_;
    size_t depth_ = 0;
    std::deque<platform::FolderListing> listings_;
};

}  // namespace

void SearchFolderTree(const QString& folder, const QStringList& patterns,
                      const FolderHitHandler& onHit, const std::atomic<bool>* stop) {
    const auto isEmpty = [](const QString& pattern) { return pattern.isEmpty(); };
    if (folder.isEmpty() || std::all_of(patterns.begin(), patterns.end(), isEmpty)) return;
    const QString top = folder.endsWith('/') ? folder : folder + '/';
    FolderSearch(patterns, onHit, stop).Search(top, EncodeFileName(top).toStdString());
}

void ScanFolder(const QString& folder, const QString& pattern, StringList& list, bool clearFirst) {
    ListUpdate update(list);
    if (clearFirst) list.Clear();
    SearchFolderTree(folder, {pattern}, [&list](size_t, const QString& hit) { list.Add(hit); });
}
