// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include <utility>
#include <vector>

namespace testsupport {

// HOME ("<root>/home/") and the XDG folders below root, made and closed to others as a
// session's runtime folder is, so that nothing touches the real user's files.
inline std::vector<std::pair<const char*, QString>> PrivateUserFolders(const QString& root) {
    std::vector<std::pair<const char*, QString>> folders = {{"HOME", root + "/home/"}};
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        folders.emplace_back(name, root + "/" + name);
    }
    for (const auto& [name, folder] : folders) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folders;
}

// This test process's own user folders.
inline void UsePrivateHome(const QString& root) {
    for (const auto& [name, folder] : PrivateUserFolders(root)) {
        qputenv(name, QFile::encodeName(folder));
    }
}

// A started program's user folders.
inline void UsePrivateHome(QProcessEnvironment& environment, const QString& root) {
    for (const auto& [name, folder] : PrivateUserFolders(root)) environment.insert(name, folder);
}

}  // namespace testsupport
