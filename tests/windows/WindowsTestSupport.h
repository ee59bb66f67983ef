// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <QString>
#include <string>

// A fresh folder under %TEMP%, removed with its content at the end of the test.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // With "/" separators, as the program's paths are.
    const QString& Path() const { return path_; }

  private:
    QString path_;
};

// A REG_SZ value under HKEY_CURRENT_USER; "(missing)" when there is none.
std::wstring RegistryText(const wchar_t* key, const wchar_t* name);

// The file's bytes.
std::string FileBytes(const QString& path);
