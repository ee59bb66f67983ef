// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "settings/IniDocument.h"
#include "settings/ListFile.h"
#include "settings/SettingsTestSupport.h"
#include "support/TestFiles.h"

namespace {

// A file the user made read-only stays as it is, even for root; the save fails with the
// text of any file that cannot be written.
TEST(ReadOnlyFile, SaveFailsAndTheFileStays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        std::function<void(const QString&)> save;
    };
    const Case cases[] = {
        {"motivkarussell.ini",
         [](const QString& path) {
             IniDocument doc(path);
             doc.WriteInteger(QStringLiteral("Hintergrund"), QStringLiteral("Farbe"), 7);
             doc.UpdateFile();
         }},
        {"Wallpaper.list",
         [](const QString& path) {
             StringList list(false);
             list.Add(QStringLiteral("/home/anna/Bilder/a.jpg"));
             TextEncoding encoding = TextEncoding::Utf8;
             SaveListFile(path, list, encoding);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        const std::string native = QFile::encodeName(path).toStdString();
        WriteBytes(path, "[Hintergrund]\r\nFarbe=1\r\n\r\n");
        ASSERT_EQ(chmod(native.c_str(), 0444), 0);
        const testsupport::FileState before = testsupport::StateOf(native);
        try {
            c.save(path);
            ADD_FAILURE() << "saved over a read-only file";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden. %2")
                          .arg(path, QString::fromUtf8(std::strerror(EACCES))));
        }
        EXPECT_EQ(testsupport::StateOf(native), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{c.name});
        ASSERT_TRUE(QFile::remove(path));
    }
}

}  // namespace
