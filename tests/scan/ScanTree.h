// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/TestFiles.h"

// A folder tree made by the test in a temporary folder.
class ScanTree {
  public:
    ScanTree() { std::filesystem::permissions(Native(), std::filesystem::perms(0755)); }
    // QTemporaryDir cannot remove names that are not UTF-8; the standard library can.
    ~ScanTree() {
        std::error_code ignored;
        std::filesystem::remove_all(Native(), ignored);
    }
    ScanTree(const ScanTree&) = delete;
    ScanTree& operator=(const ScanTree&) = delete;

    // The tree's root as the scan takes it: a Qt text ending in "/".
    QString Root() const { return dir_.path() + '/'; }
    std::filesystem::path Native(const std::string& relative = {}) const {
        return std::filesystem::path(dir_.path().toStdString()) / relative;
    }
    void Files(std::initializer_list<std::string> relativePaths) const {
        for (const std::string& relative : relativePaths) testsupport::WriteFile(Native(relative));
    }
    void Folder(const std::string& relative) const {
        std::filesystem::create_directories(Native(relative));
    }

  private:
    QTemporaryDir dir_;
};
