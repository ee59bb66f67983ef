// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsBackup.h"

#include <QFile>

#include "scan/FileAccess.h"
#include "scan/FileName.h"
#include "settings/IniDocument.h"

namespace {

const QString kCheckSection = QStringLiteral("Check");
const QString kCheckKey = QStringLiteral("WroteSuccesful");

bool HoldsBytes(const QString& path, const QByteArray& bytes) {
    QFile file;
    QString error;
    return OpenForReading(file, path, error) && file.size() == bytes.size() &&
           file.readAll() == bytes;
}

void CopyFileReplacing(const QString& from, const QString& to) {
    QFile source;
    QString error;
    if (!OpenForReading(source, from, error)) return;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError || HoldsBytes(to, bytes)) return;
    SaveFile target(to);
    if (target.open() && target.write(bytes.constData(), bytes.size()) == bytes.size()) {
        target.commit();
    }
}

}  // namespace

void GuardSettingsFile(const QString& settingsFile) {
    const IniDocument doc(settingsFile);
    if (doc.ReadInteger(kCheckSection, kCheckKey, 0) != 0)
        CopyFileReplacing(settingsFile, BackupFilePath(settingsFile));
    else
        CopyFileReplacing(BackupFilePath(settingsFile), settingsFile);
}

void MarkWrittenCompletely(IniDocument& doc) {
    doc.WriteInteger(kCheckSection, kCheckKey, 1);
}

QString BackupFilePath(const QString& settingsFile) {
    return ChangeFileExt(settingsFile, u".bak");
}
