// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/FileAccess.h"

#include "platform/FileBytes.h"
#include "scan/FileName.h"

std::filesystem::path NativePath(const QString& fileName) {
    return platform::PathOfBytes(EncodeFileName(fileName).toStdString());
}

bool OpenForReading(QFile& file, const QString& fileName, QString& error,
                    QIODevice::OpenMode mode) {
    std::string reason;
    const int descriptor = platform::OpenFileForReading(NativePath(fileName), reason);
    file.setFileName(fileName);  // for messages only: the descriptor names the file
    if (descriptor >= 0 && file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) return true;
    error = descriptor < 0 ? QString::fromStdString(reason) : file.errorString();
    return false;
}

bool PathExists(const QString& path) {
    std::error_code error;
    return std::filesystem::exists(NativePath(path), error);
}

bool FolderExists(const QString& folder) {
    std::error_code error;
    return std::filesystem::is_directory(NativePath(folder), error);
}

qint64 FileSize(const QString& fileName) {
    std::error_code error;
    const auto size = std::filesystem::file_size(NativePath(fileName), error);
    return error ? -1 : static_cast<qint64>(size);
}

bool CreateFolders(const QString& folder) {
    std::error_code error;
    const std::filesystem::path path = NativePath(folder);
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

bool RemoveFile(const QString& fileName) {
    std::error_code error;
    return std::filesystem::remove(NativePath(fileName), error);
}

int RemoveStaleSaveFiles(const QString& folder) {
    return platform::RemoveStaleReplacementFiles(NativePath(folder));
}

SaveFile::SaveFile(const QString& fileName, Sync sync) : fileName_(fileName), sync_(sync) {}

SaveFile::~SaveFile() {
    file_.close();
    platform::DiscardReplacementFile(replacement_);
}

bool SaveFile::open() {
    std::string reason;
    replacement_ = platform::CreateReplacementFile(NativePath(fileName_), reason);
    if (replacement_.descriptor < 0) return Fail(reason);
    file_.setFileName(fileName_);
    if (!file_.open(replacement_.descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        return Fail(file_.errorString().toStdString());
    }
    return true;
}

bool SaveFile::commit() {
    if (!file_.isOpen()) return false;
    const bool written = file_.flush() && file_.error() == QFileDevice::NoError;
    const QString writeError = file_.errorString();
    file_.close();
    if (!written) {
        platform::DiscardReplacementFile(replacement_);
        error_ = writeError;
        return false;
    }
    std::string reason;
    return platform::CommitReplacementFile(replacement_, sync_ == Sync::Durable, reason) ||
           Fail(reason);
}

QString SaveFile::errorString() const {
    return error_.isEmpty() ? file_.errorString() : error_;
}

bool SaveFile::Fail(const std::string& reason) {
    error_ = QString::fromStdString(reason);
    platform::DiscardReplacementFile(replacement_);
    return false;
}
