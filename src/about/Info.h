#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStatusBar;
class QNetworkAccessManager;

// The language-dependent texts of the about dialog and the update check. They are German
// until a dialog is created under a non-German user language; then English for good.
struct InfoTexts {
    QString InfoCaption;
    QString DateCaption;
    QString UpgradeQuestion;
    QString ProgressText;
    QString SaveFilterText;
    QString UnzipFailedText;
    QString InstallHintText;
    QString ConnectErrorText;
    QString UpToDateText;
};
const InfoTexts& CurrentInfoTexts();
void ResetInfoTextsForTesting();  // back to German

// How the dialog talks to the user and the desktop. Tests replace these; an empty member
// keeps the real message box, save dialog or desktop URL handler.
enum class MessageKind { Error, Confirmation, Information };
struct SaveDialogRequest {
    QString Filter;         // as a QFileDialog name filter
    QString DefaultSuffix;  // without dot
    QString Folder;
    QString FileName;  // full path
};
struct InfoPrompts {
    // Texts arrive exactly as composed, "\r" for a line break. Returns true for Yes or OK.
    std::function<bool(MessageKind kind, const QString& text)> Message;
    // The chosen path, or an empty text when the user cancels.
    std::function<QString(const SaveDialogRequest& request)> SaveFileName;
    std::function<bool(const QUrl& url)> OpenUrl;
};
void SetInfoPromptsForTesting(InfoPrompts prompts);

// Where and how the update check transfers. One default; tests point it at a local server.
struct UpdateTransferSettings {
    QUrl DownloadFolder;          // ends in "/"
    int InactivityTimeoutMs = 0;  // a transfer without data for this long fails
    qint64 MaxVersionFileBytes = 0;
    qint64 MaxArchiveBytes = 0;
};
UpdateTransferSettings DefaultUpdateTransferSettings();
void SetUpdateTransferSettingsForTesting(std::optional<UpdateTransferSettings> settings);

// The program file the dialog describes; by default the running program.
void SetProgramFileForTesting(std::optional<QString> path);

// The about dialog with the maker's links and the update command. The caller owns it:
// create it with the settings window as owner, exec() it, then free it (Execute does all).
class Tinfodialog : public QDialog {
    Q_OBJECT

  public:
    explicit Tinfodialog(QWidget* owner);
    ~Tinfodialog() override;

    // Creates the dialog owned by owner, shows it modally and frees it once it has closed.
    static void Execute(QWidget* owner);

    QString Version;
    QString Zipname;
    QString Homepage;
    QString Mailadresse;
    qint32 Filelen = 0;

    void Okbutclick();
    void Homepagebutclick();
    void Emailbutclick();
    void SpendenButtonClick();
    void Getnewversionclick();
    void HttpWork(qint64 workCount);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void CreateControls();
    void FormCreate();
    void FormShow();
    QByteArray FetchVersionFile();
    void DownloadArchive(double installedVersion, double serverVersion);
    QByteArray Fetch(const QUrl& url, qint64 maxBytes);

    QLabel* versionlabel = nullptr;
    QLabel* datumlabel = nullptr;
    QLabel* copyrightlabel = nullptr;
    QLabel* homepagelabel = nullptr;
    QPushButton* okbut = nullptr;
    QPushButton* getnewversion = nullptr;
    QPushButton* homepagebut = nullptr;
    QPushButton* emailbut = nullptr;
    QPushButton* SpendenButton = nullptr;
    QStatusBar* StatusBar = nullptr;
    QNetworkAccessManager* http = nullptr;
    bool updating = false;
};
