// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

#include "platform/FileBytes.h"

// The one way the program reaches a file whose name came from the disk or the user: the
// name's exact bytes (EncodeFileName) go to the system. Qt's own name conversion turns
// bytes that are not UTF-8 into U+FFFD and so opens, writes or removes another file.

std::filesystem::path NativePath(const QString& fileName);

// Opens `file`, which is not open yet, for reading; false with the reason in `error`.
bool OpenForReading(QFile& file, const QString& fileName, QString& error,
                    QIODevice::OpenMode mode = QIODevice::ReadOnly);

bool PathExists(const QString& path);
bool FolderExists(const QString& folder);
// The size in bytes, or -1 when it is unknown.
qint64 FileSize(const QString& fileName);
// Creates the folder with every missing parent; true when it exists afterwards.
bool CreateFolders(const QString& folder);
bool RemoveFile(const QString& fileName);

// QSaveFile for any name: the content goes into a new file beside the old one, which
// commit() renames over it, so a crash or a full disk never leaves half a file. An old
// file that may not be written (no write bit for its owner, even for root) stays as it
// is: open() or commit() fails as for a file that cannot be written.
class SaveFile {
  public:
    // Skip: the rename alone, for files derived from others that a crash may cost but
    // must not tear; Durable: the content reaches the disk before the rename.
    enum class Sync { Durable, Skip };

    explicit SaveFile(const QString& fileName, Sync sync = Sync::Durable);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    bool open();
    QIODevice& device() { return file_; }
    qint64 write(const char* data, qint64 size) { return file_.write(data, size); }
    bool commit();
    QString errorString() const;

  private:
    bool Fail(const std::string& reason);

    QString fileName_;
    Sync sync_;
    platform::ReplacementFile replacement_;
    QFile file_;
    QString error_;
};

// Removes the new files of saves that a kill cut short from `folder`, those whose writer
// no longer runs; called at start for the settings folder. Returns how many it removed.
int RemoveStaleSaveFiles(const QString& folder);
