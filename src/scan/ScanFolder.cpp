#include "scan/ScanFolder.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/DirectoryEntries.h"
#include "scan/FileName.h"
#include "scan/NamePattern.h"

namespace {

using FolderId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

class FolderSearch {
  public:
    FolderSearch(const QString& pattern, StringList& list) : pattern_(pattern), list_(list) {}

    // folder and nativeFolder name the same folder and end in "/".
    void Search(const QString& folder, const std::string& nativeFolder) {
        platform::FolderListing listing;
        if (!platform::ReadFolder(nativeFolder, listing)) return;
        const FolderId id{listing.device, listing.inode};
        if (std::find(chain_.begin(), chain_.end(), id) != chain_.end()) return;
        chain_.push_back(id);
        for (const platform::FolderEntry& entry : listing.entries) {
            if (!entry.isFolder && pattern_.Matches(entry.name)) {
                list_.Add(folder + DecodeFileName(entry.name));
            }
        }
        for (const platform::FolderEntry& entry : listing.entries) {
            if (entry.isFolder) {
                Search(folder + DecodeFileName(entry.name) + '/', nativeFolder + entry.name + '/');
            }
        }
        chain_.pop_back();
    }

  private:
    NamePattern pattern_;
    StringList& list_;
    // The folders from the top down to the one being searched.
    std::vector<FolderId> chain_;
};

}  // namespace

void ScanFolder(const QString& folder, const QString& pattern, StringList& list, bool clearFirst) {
    ListUpdate update(list);
    if (clearFirst) list.Clear();
    if (folder.isEmpty() || pattern.isEmpty()) return;
    const QString top = folder.endsWith('/') ? folder : folder + '/';
    FolderSearch(pattern, list).Search(top, EncodeFileName(top).toStdString());
}
