// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/UpdateCheck.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <stdexcept>

#include "about/HttpFetch.h"
#include "about/InfoTexts.h"
#include "scan/FileAccess.h"
#include "scan/FileName.h"
#include "widgets/Dialogs.h"

namespace {

std::optional<UpdateTransferSettings>& TransferOverride() {
    // Empty until a test sets it; while set, TransferSettings returns it instead of the defaults.
    static std::optional<UpdateTransferSettings> settings;
    return settings;
}

std::optional<QString>& ProgramFileOverride() {
    static std::optional<QString> path;
    return path;
}

UpdateTransferSettings TransferSettings() {
    // Read anew on each call, so an override set after an UpdateDownload was constructed still
    // applies to its next transfer.
    return TransferOverride().value_or(DefaultUpdateTransferSettings());
}

// "Description|mask|..." pairs become QFileDialog name filters.
QString NameFilter(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Walks the text in description/mask pairs, and a trailing description without a mask is
    // dropped. Example: "Anything (*.*)|*.*" yields "Anything (*.*)" because the description
    // already holds "(*.*)", while "Text|*.txt" would yield "Text (*.txt)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString mask = QStringLiteral("(%1)").arg(parts[i + 1]);
        filters << (parts[i].contains(mask) ? parts[i] : parts[i] + QLatin1Char(' ') + mask);
    }
    return filters.join(QStringLiteral(";;"));
}

// The version file starts with the number, a comma as decimal separator; the leading run of
// digits and commas counts.
ServerVersion ReadServerVersion(const QByteArray& body) {
    QString text = QString::fromUtf8(body);
    // Without this step, a leading byte order mark would stop the digit run at length 0 and make
    // the parse fail.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    qsizetype length = 0;
    while (length < text.size() &&
           ((text[length] >= QLatin1Char('0') && text[length] <= QLatin1Char('9')) ||
            text[length] == QLatin1Char(',')))
        ++length;
    const QString run = text.left(length);
    bool ok = false;
    const double value =
        QLocale::c().toDouble(QString(run).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid floating point value").arg(run).toStdString());
    // The text keeps the comma form exactly as read from the file.
    return {run, value};
}

// The same question the save dialog asks, about the name the archive really gets.
QString ReplaceQuestion(const QString& path) {
    return QCoreApplication::translate("QFileDialog",
                                       "%1 already exists.\nDo you want to replace it?")
        .arg(QFileInfo(path).fileName());
}

// The archive's name with ".zip" forced, asked about before an existing file of that name
// is replaced; on No the dialog comes back. Empty when the user cancels.
QString ChooseArchiveFile(QWidget* parent) {
    const QString program = InfoProgramFile();
    SaveDialogRequest request{.filter = NameFilter(CurrentInfoTexts().SaveFilterText),
                              .defaultSuffix = QStringLiteral("zip"),
                              .folder = QFileInfo(program).absolutePath(),
                              .fileName = ChangeFileExt(program, QStringLiteral(".zip"))};
    for (;;) {
        // The save dialog itself does not confirm overwriting, because once ".zip" is forced the
        // name checked here can differ from the one typed.
        const QString chosen = CurrentDialogs().SaveFileName(parent, request);
        if (chosen.isEmpty()) return QString();
        const QString target = ChangeFileExt(chosen, QStringLiteral(".zip"));
        if (!QFileInfo::exists(target) ||
            CurrentDialogs().Message(parent, MessageKind::Confirmation, ReplaceQuestion(target)))
            return target;
        // On No, the dialog reopens on the forced ".zip" name and its folder, so the user can
        // choose another.
        request.folder = QFileInfo(target).absolutePath();
        request.fileName = target;
    }
}

}  // namespace

UpdateTransferSettings DefaultUpdateTransferSettings() {
    return UpdateTransferSettings{
        .DownloadFolder = QUrl(QStringLiteral("http://www.qx-werk.de/download/")),
        .InactivityTimeoutMs = 30000,
        .MaxVersionFileBytes = 64 * 1024,
        .MaxArchiveBytes = 64 * 1024 * 1024,
    };
}

void SetUpdateTransferSettingsForTesting(std::optional<UpdateTransferSettings> settings) {
    TransferOverride() = std::move(settings);
}

QString InfoProgramFile() {
    return ProgramFileOverride().value_or(QCoreApplication::applicationFilePath());
}

void SetProgramFileForTesting(std::optional<QString> path) {
    ProgramFileOverride() = std::move(path);
}

UpdateDownload::UpdateDownload(QNetworkAccessManager& manager, QString zipName,
                               std::function<void(qint64 length)> lengthKnown,
                               std::function<void(qint64 count)> progress)
    : manager_(manager),
      zipName_(std::move(zipName)),
      lengthKnown_(std::move(lengthKnown)),
      progress_(std::move(progress)) {}

ServerVersion UpdateDownload::FetchServerVersion() {
    const UpdateTransferSettings settings = TransferSettings();
    const QUrl address =
        settings.DownloadFolder.resolved(QUrl(ChangeFileExt(zipName_, QStringLiteral(".ver"))));
    return ReadServerVersion(Fetch(address, settings.MaxVersionFileBytes));
}

void UpdateDownload::DownloadArchive(QWidget* parent, double installedVersion,
                                     double serverVersion) {
    const UpdateTransferSettings settings = TransferSettings();
    // The archive is transferred before the save dialog appears, so a failed transfer throws
    // without asking the user where to save.
    const QByteArray archive =
        Fetch(settings.DownloadFolder.resolved(QUrl(zipName_)), settings.MaxArchiveBytes);

    const QString target = ChooseArchiveFile(parent);
    if (target.isEmpty()) return;

    // Written atomically: a failed write leaves neither a partial archive nor a damaged
    // earlier file of that name.
    SaveFile file(target);
    if (!file.open() || file.write(archive.constData(), archive.size()) != archive.size() ||
        !file.commit())
        throw std::runtime_error(file.errorString().toStdString());

    // If the desktop cannot open the saved archive, the user gets the unzip message; the install
    // hint with both version numbers follows either way.
    if (!CurrentDialogs().OpenUrl(QUrl::fromLocalFile(target)))
        CurrentDialogs().Message(parent, MessageKind::Information,
                                 CurrentInfoTexts().UnzipFailedText);
    CurrentDialogs().Message(
        parent, MessageKind::Information,
        FormatInfoText(CurrentInfoTexts().InstallHintText, {installedVersion, serverVersion}));
}

QByteArray UpdateDownload::Fetch(const QUrl& url, qint64 maxBytes) {
    HttpFetch fetch(manager_, TransferSettings().InactivityTimeoutMs);
    // The HEAD request goes first, so the declared length reaches lengthKnown_ before the GET's
    // progress counts begin.
    lengthKnown_(fetch.Head(url));
    return fetch.Get(url, maxBytes, progress_);
}
