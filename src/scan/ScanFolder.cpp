// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/ScanFolder.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "platform/DirectoryEntries.h"
#include "scan/FileName.h"
#include "scan/NamePattern.h"

namespace {

using FolderId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

class FolderSearch {
  public:
    FolderSearch(const QStringList& patterns, const FolderHitHandler& onHit) : onHit_(onHit) {
        for (const QString& pattern : patterns) patterns_.emplace_back(pattern);
    }

    // folder and nativeFolder name the same folder and end in "/".
    void Search(const QString& folder, const std::string& nativeFolder) {
        // One listing per depth, reused: its storage is allocated once, not per folder.
        if (listings_.size() <= chain_.size()) listings_.emplace_back();
        platform::FolderListing& listing = listings_[chain_.size()];
        if (!platform::ReadFolder(nativeFolder, listing)) return;
        const FolderId id{listing.device, listing.inode};
        if (std::find(chain_.begin(), chain_.end(), id) != chain_.end()) return;
        chain_.push_back(id);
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
        chain_.pop_back();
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
    // The folders from the top down to the one being searched.
    std::vector<FolderId> chain_;
    std::deque<platform::FolderListing> listings_;
};

}  // namespace

void SearchFolderTree(const QString& folder, const QStringList& patterns,
                      const FolderHitHandler& onHit) {
    const auto isEmpty = [](const QString& pattern) { return pattern.isEmpty(); };
    if (folder.isEmpty() || std::all_of(patterns.begin(), patterns.end(), isEmpty)) return;
    const QString top = folder.endsWith('/') ? folder : folder + '/';
    FolderSearch(patterns, onHit).Search(top, EncodeFileName(top).toStdString());
}

void ScanFolder(const QString& folder, const QString& pattern, StringList& list, bool clearFirst) {
    ListUpdate update(list);
    if (clearFirst) list.Clear();
    SearchFolderTree(folder, {pattern}, [&list](size_t, const QString& hit) { list.Add(hit); });
}
