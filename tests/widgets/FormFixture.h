// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "support/QtPrinting.h"

// A temporary folder holding the settings file "motivkarussell.ini" and its backup.
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString SettingsFile() const { return dir_.filePath("motivkarussell.ini"); }
    QString BackupFile() const { return dir_.filePath("motivkarussell.bak"); }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    static void WriteBytes(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

  private:
    QTemporaryDir dir_;
};
