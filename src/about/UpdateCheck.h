// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QWidget;

// Where and how the update check transfers. One default; tests point it at a local server.
struct UpdateTransferSettings {
    QUrl DownloadFolder;          // ends in "/"
    int InactivityTimeoutMs = 0;  // a transfer without data for this long fails
    qint64 MaxVersionFileBytes = 0;
    qint64 MaxArchiveBytes = 0;
};
UpdateTransferSettings DefaultUpdateTransferSettings();
void SetUpdateTransferSettingsForTesting(std::optional<UpdateTransferSettings> settings);

// The program file the about dialog describes and updates; by default the running program.
QString InfoProgramFile();
void SetProgramFileForTesting(std::optional<QString> path);

// The leading run of digits and commas of the version file, and its value.
struct ServerVersion {
    QString Text;
    double Number = 0;
};

// The update command's transfers for the archive zipName in the download folder: the
// version file named like it with ".ver", and the archive itself.
class UpdateDownload {
  public:
    // lengthKnown receives the length each transfer declares (-1 for none) before its data
    // arrives; progress the number of bytes arrived so far.
    UpdateDownload(QNetworkAccessManager& manager, QString zipName,
                   std::function<void(qint64 length)> lengthKnown,
                   std::function<void(qint64 count)> progress);

    // Raises std::runtime_error when the transfer fails or no number leads the file.
    ServerVersion FetchServerVersion();

    // Fetches the archive, asks where to save it, writes it, hands it to the desktop and
    // shows the install hint; nothing more once the user cancels. Raises
    // std::runtime_error when the transfer or the write fails.
    void DownloadArchive(QWidget* parent, double installedVersion, double serverVersion);

  private:
    QByteArray Fetch(const QUrl& url, qint64 maxBytes);

    QNetworkAccessManager& manager_;
    QString zipName_;
    std::function<void(qint64)> lengthKnown_;
    std::function<void(qint64)> progress_;
};
