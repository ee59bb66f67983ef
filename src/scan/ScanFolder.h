// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "scan/StringList.h"

// Adds to list the full path of every file in folder and all folders below it whose
// name matches pattern ("*" and "?", letter case ignored): first the hits directly in
// a folder in directory order, then each subfolder's whole tree in directory order.
// Folders are never hits, not even when their names match. A folder that cannot be
// read adds nothing, nor does one on a file system the kernel makes up (/proc, /sys).
// Every folder is read once, known by its device and inode: reached again, through a
// link or a mount, it adds nothing, so its hits carry the path met first. Every hit
// begins with folder, with a "/" appended where it lacked one; an empty folder adds
// nothing. clearFirst empties the list before the search.
void ScanFolder(const QString& folder, const QString& pattern, StringList& list, bool clearFirst);

// Gets the index of the pattern that matched and the hit's full path.
using FolderHitHandler = std::function<void(size_t, const QString&)>;

// The search behind ScanFolder for several patterns at once, reading every folder once:
// each hit goes to onHit as it is found, for every pattern it matches. Once stop is set,
// from any thread, no further folder is read.
void SearchFolderTree(const QString& folder, const QStringList& patterns,
                      const FolderHitHandler& onHit, const std::atomic<bool>* stop = nullptr);

// Keeps a list in an update for the lifetime of the guard, also when an error passes.
class ListUpdate {
  public:
    explicit ListUpdate(StringList& list) : list_(list) { list_.BeginUpdate(); }
    ~ListUpdate() { list_.EndUpdate(); }
    ListUpdate(const ListUpdate&) = delete;
    ListUpdate& operator=(const ListUpdate&) = delete;

  private:
    StringList& list_;
};
