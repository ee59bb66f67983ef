// SPDX-License-Identifier: GPL-3.0-or-later
// Text files in the ANSI code page, UTF-16 file names, replacements, folders and the
// shell folders, through the program's own file routines.
#include <QDir>
#include <QFile>

#include "platform/CodePage.h"
#include "platform/DirectoryEntries.h"
#include "platform/FileBytes.h"
#include "platform/ShellFolders.h"
#include "platform/UserLanguage.h"
#include "scan/FileAccess.h"
#include "settings/TextFile.h"
#include "version/VersionInfo.h"
#include "windows/WindowsTestSupport.h"

#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

namespace {

// scripts/windows runs the tests with LANG=de_DE.UTF-8, which Wine turns into the
// German user language and code page 1252.
TEST(WindowsText, FilesWithoutAMarkAreInTheAnsiCodePageWithCrLf) {
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_FALSE(platform::EightBitTextIsUtf8());
    TempFolder folder;
    const QString file = folder.Path() + "/Einstellungen.ini";
    const QStringList lines = {QStringLiteral("[Grüße]"),
                               QStringLiteral("Ordner=C:\\Bilder\\Zürich €"),
                               QStringLiteral("Ω fehlt")};
    EXPECT_EQ(ReplaceFileLines(file, lines, TextEncoding::Utf8), TextEncoding::Utf8);
    // "Ω" is not in code page 1252: the system writes its best fit, "O".
    EXPECT_EQ(FileBytes(file),
              "[Gr\xFC\xDF"
              "e]\r\nOrdner=C:\\Bilder\\Z\xFCrich \x80\r\nO fehlt\r\n");

    QStringList read;
    const TextEncoding found =
        ReadFileLines(file, false, {[&] { read.clear(); }, [&](QString&& line) { read << line; }});
    EXPECT_EQ(found, TextEncoding::Utf8);
    EXPECT_EQ(read, (QStringList{lines[0], lines[1], QStringLiteral("O fehlt")}));
}

TEST(WindowsText, MarkedFilesKeepTheirUnicodeEncoding) {
    TempFolder folder;
    const QString file = folder.Path() + "/liste.txt";
    ReplaceFileLines(file, QStringList{QStringLiteral("Ω")}, TextEncoding::Utf8WithMark);
    EXPECT_EQ(FileBytes(file), "\xEF\xBB\xBF\xCE\xA9\r\n");
    ReplaceFileLines(file, QStringList{QStringLiteral("Ω")}, TextEncoding::Utf16LE);
    EXPECT_EQ(FileBytes(file), std::string("\xFF\xFE\xA9\x03\r\0\n\0", 8));
}

TEST(WindowsLanguage, TheUsersDefaultLanguageDecides) {
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_GERMAN);
    EXPECT_EQ(platform::UserLanguage(), "de");
    EXPECT_EQ(GetUserLanguage(), 0);
}

TEST(WindowsFiles, NamesOutsideTheCodePageAreFoundReadAndReplaced) {
    TempFolder folder;
    const QString name = QStringLiteral("Bild Ω 日本.jpg");
    const QString file = folder.Path() + "/" + name;
    const std::wstring wide = QDir::toNativeSeparators(file).toStdWString();
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, "abc", 3, &written, nullptr);
    CloseHandle(handle);
    ASSERT_TRUE(QDir().mkpath(folder.Path() + "/Ordner ä"));

    platform::FolderListing listing;
    ASSERT_TRUE(platform::ReadFolder(folder.Path().toStdString(), listing));
    std::map<std::string, bool> entries;
    for (const platform::FolderEntry& entry : listing.entries)
        entries[std::string(entry.name)] = entry.isFolder;
    EXPECT_EQ(entries,
              (std::map<std::string, bool>{{name.toStdString(), false}, {"Ordner ä", true}}));
    EXPECT_NE(listing.inode, 0u);

    QFile opened;
    QString error;
    ASSERT_TRUE(OpenForReading(opened, file, error, QIODevice::ReadOnly)) << error.toStdString();
    EXPECT_EQ(opened.readAll(), "abc");
    opened.close();
    EXPECT_EQ(FileSize(file), 3);

    ReplaceFileLines(file, QStringList{QStringLiteral("neu")}, TextEncoding::Utf8);
    EXPECT_EQ(FileBytes(file), "neu\r\n");
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{name});  // no leftovers
}

// A file the program is reading may be renamed and deleted meanwhile, as Qt's own files may;
// a reader without delete sharing (as _wopen opens) prevents both. Replacing a file that
// is open is refused either way (Wine, like Windows without POSIX rename semantics):
// start-up therefore reads the list ahead only when it will not replace it.
TEST(WindowsFiles, AFileBeingReadCanBeRenamedAndDeleted) {
    TempFolder folder;
    const QString file = folder.Path() + "/Wallpaper.list";
    const std::wstring name = QDir::toNativeSeparators(file).toStdWString();
    const std::wstring moved = name + L".alt";
    ReplaceFileLines(file, QStringList{QStringLiteral("alt")}, TextEncoding::Utf8);

    // The system refuses as described: the fixture shows the fault.
    const int unshared = _wopen(name.c_str(), _O_RDONLY);
    ASSERT_GE(unshared, 0);
    EXPECT_FALSE(MoveFileExW(name.c_str(), moved.c_str(), 0));
    EXPECT_FALSE(DeleteFileW(name.c_str()));
    _close(unshared);

    QFile opened;
    QString error;
    ASSERT_TRUE(OpenForReading(opened, file, error, QIODevice::ReadOnly)) << error.toStdString();
    EXPECT_TRUE(MoveFileExW(name.c_str(), moved.c_str(), 0)) << GetLastError();
    EXPECT_TRUE(DeleteFileW(moved.c_str())) << GetLastError();
    EXPECT_EQ(opened.readAll(), "alt\r\n");  // the reader keeps what it opened
    opened.close();
    EXPECT_TRUE(QDir(folder.Path()).isEmpty()) << "the file is left";
}

TEST(WindowsFiles, AReadOnlyFileIsNotReplaced) {
    TempFolder folder;
    const QString file = folder.Path() + "/fest.ini";
    ReplaceFileLines(file, QStringList{QStringLiteral("alt")}, TextEncoding::Utf8);
    ASSERT_TRUE(SetFileAttributesW(QDir::toNativeSeparators(file).toStdWString().c_str(),
                                   FILE_ATTRIBUTE_READONLY));
    EXPECT_THROW(ReplaceFileLines(file, QStringList{QStringLiteral("neu")}, TextEncoding::Utf8),
                 std::runtime_error);
    EXPECT_EQ(FileBytes(file), "alt\r\n");
    SetFileAttributesW(QDir::toNativeSeparators(file).toStdWString().c_str(),
                       FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFiles, ReplacementsOfEndedWritersGoThoseOfRunningOnesStay) {
    TempFolder folder;
    const std::filesystem::path target =
        platform::PathOfBytes((folder.Path() + "/a.ini").toStdString());
    std::string error;
    platform::ReplacementFile own = platform::CreateReplacementFile(target, error);
    ASSERT_GE(own.descriptor, 0) << error;
    // A writer that ended: a process id no process has, with a start time.
    const QString stale = folder.Path() + "/a.ini.new-4294967290-133000000000000000-abcdef";
    QFile staleFile(stale);
    ASSERT_TRUE(staleFile.open(QIODevice::WriteOnly));
    staleFile.close();
    EXPECT_EQ(RemoveStaleSaveFiles(folder.Path()), 1);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(own.path));
    platform::DiscardReplacementFile(own);
}

TEST(WindowsShellFolders, FoldersAreTheSystemsWithForwardSlashes) {
    for (const int csidl : {CSIDL_APPDATA, CSIDL_STARTUP, CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL}) {
        SCOPED_TRACE(csidl);
        wchar_t expected[MAX_PATH] = {};
        ASSERT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, expected), S_OK);
        EXPECT_EQ(QString::fromStdString(platform::SpecialFolderPath(csidl)),
                  QDir::fromNativeSeparators(QString::fromWCharArray(expected)));
    }
    const QString program = QString::fromStdString(platform::ProgramFilePath());
    EXPECT_TRUE(program.endsWith("/platform_windows_tests.exe")) << program.toStdString();
    EXPECT_TRUE(QFile::exists(program));
    EXPECT_TRUE(QDir(QString::fromStdString(platform::TempFolderPath())).exists());
    EXPECT_FALSE(platform::ComputerName().empty());
}

}  // namespace
