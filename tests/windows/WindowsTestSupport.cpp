// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/WindowsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QUuid>

TempFolder::TempFolder()
    : path_(QDir::fromNativeSeparators(QDir::tempPath()) + "/mk-test-" +
            QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QDir().mkpath(path_);
}

TempFolder::~TempFolder() {
    QDir(path_).removeRecursively();
}

std::wstring RegistryText(const wchar_t* key, const wchar_t* name) {
    wchar_t value[512] = {};
    // RegGetValueW takes the buffer size in bytes, not characters.
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
        // A placeholder text instead of an error lets a failing expectation show what was found.
        return L"(missing)";
    }
    return value;
}

std::string FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
    return file.readAll().toStdString();
}
