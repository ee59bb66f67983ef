#include "about/Info.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>

#include <memory>
#include <stdexcept>

#include "about/HttpFetch.h"
#include "about/InfoPictures.h"
#include "scan/FileAccess.h"
#include "shortcut/VersionInfo.h"
#include "widgets/HintText.h"
#include "shortcut/TimeText.h"

namespace {

const QString kHomepage = QStringLiteral("http://www.qx-werk.de");
const QString kMailadresse = QStringLiteral("\"QX-Werk\" <info@qx-werk.de>");
const QString kDonationPage = QStringLiteral("https://www.qx-werk.de/spenden");

InfoTexts GermanTexts() {
    return InfoTexts{
        .InfoCaption = QStringLiteral("Info über "),
        .DateCaption = QStringLiteral("vom "),
        .UpgradeQuestion = QStringLiteral("Version %f, auf dem Server ist %f.\rAktualisieren?"),
        .ProgressText = QStringLiteral("Heruntergeladen %d von %d Bytes"),
        .SaveFilterText = QStringLiteral("Alles (*.*)|*.*"),
        .UnzipFailedText = QStringLiteral("ZIP Entpacker kann nicht geöffnet werden!"),
        .InstallHintText = QStringLiteral(
            "Installierte Version %f\rVersion auf dem Server %f\rBitte beenden Sie nun zuerst "
            "dieses Programm.\rDanach entpacken Sie nun die Dateien im Zip Archiv in ihr "
            "Programmverzeichnis"),
        .ConnectErrorText = QStringLiteral("Problem beim Verbinden mit dem Server"),
        .UpToDateText =
            QStringLiteral("Derzeit befindet sich keine aktuellere Version auf dem Server"),
    };
}

InfoTexts EnglishTexts() {
    return InfoTexts{
        .InfoCaption = QStringLiteral("Info about "),
        .DateCaption = QStringLiteral("from : "),
        .UpgradeQuestion =
            QStringLiteral("Version %f, on the Server you find %f.\rdo you want to upgrade?"),
        .ProgressText = QStringLiteral("%d of %d Bytes downloaded"),
        .SaveFilterText = QStringLiteral("Anything (*.*)|*.*"),
        .UnzipFailedText = QStringLiteral("ZIP Decompressor can not be started!"),
        .InstallHintText = QStringLiteral(
            "Installed version %f\rVersion on the Server %f\rPlease close now this "
            "program.\rafter that pleas unzip the files of the zip archive in the installation "
            "folder"),
        .ConnectErrorText = QStringLiteral("Error when connecting the server!"),
        .UpToDateText = QStringLiteral("You have the actual version installed!"),
    };
}

InfoTexts& Texts() {
    static InfoTexts texts = GermanTexts();
    return texts;
}

std::optional<QString>& ProgramFileOverride() {
    static std::optional<QString> path;
    return path;
}

QString ProgramFile() {
    return ProgramFileOverride().value_or(QCoreApplication::applicationFilePath());
}

void SetDialogHint(QWidget* widget, const QString& hint) {
    SetHint(widget, hint);
    widget->setToolTipDuration(5000);
}

// The locale's short date, one blank and its long time without the time zone; the date
// alone at exactly midnight.
QString DateTimeText(const QDateTime& stamp) {
    const QLocale locale;
    const QString date = locale.toString(stamp.date(), QLocale::ShortFormat);
    if (stamp.time() == QTime(0, 0)) return date;
    return date + QLatin1Char(' ') + LongTimeText(locale, stamp.time());
}

InfoPrompts& Prompts() {
    static InfoPrompts prompts;
    return prompts;
}

std::optional<UpdateTransferSettings>& TransferOverride() {
    static std::optional<UpdateTransferSettings> settings;
    return settings;
}

bool ShowMessage(QWidget* parent, MessageKind kind, const QString& text) {
    if (Prompts().Message) return Prompts().Message(kind, text);
    QMessageBox box(parent);
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    switch (kind) {
        case MessageKind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageKind::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageKind::Confirmation:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            return box.exec() == QMessageBox::Yes;
    }
    box.setStandardButtons(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

// "Description|mask|..." pairs become QFileDialog name filters.
QString NameFilter(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString mask = QStringLiteral("(%1)").arg(parts[i + 1]);
        filters << (parts[i].contains(mask) ? parts[i] : parts[i] + QLatin1Char(' ') + mask);
    }
    return filters.join(QStringLiteral(";;"));
}

QString AskSaveFileName(QWidget* parent, const SaveDialogRequest& request) {
    if (Prompts().SaveFileName) return Prompts().SaveFileName(request);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The name typed is not always the name written: the caller asks about that one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(request.Filter);
    dialog.setDefaultSuffix(request.DefaultSuffix);
    dialog.setDirectory(request.Folder);
    dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

bool OpenUrl(const QUrl& url) {
    if (Prompts().OpenUrl) return Prompts().OpenUrl(url);
    return QDesktopServices::openUrl(url);
}

UpdateTransferSettings TransferSettings() {
    return TransferOverride().value_or(DefaultUpdateTransferSettings());
}

// The path with its last extension replaced; a name without one gets ext appended.
QString ChangeFileExt(const QString& path, const QString& ext) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? path.left(dot) : path) + ext;
}

// Fills each "%f" (two decimals, the user's locale) and "%d" in turn.
QString FormatText(const QString& pattern, const QList<QVariant>& values) {
    static const QRegularExpression placeholder(QStringLiteral("%[fd]"));
    QString text = pattern;
    qsizetype from = 0;
    for (const QVariant& value : values) {
        const QRegularExpressionMatch match = placeholder.match(text, from);
        if (!match.hasMatch()) break;
        const QString filled = match.captured() == QLatin1String("%f")
                                   ? QLocale().toString(value.toDouble(), 'f', 2)
                                   : QString::number(value.toLongLong());
        text.replace(match.capturedStart(), match.capturedLength(), filled);
        from = match.capturedStart() + filled.size();
    }
    return text;
}

// The leading run of digits and commas of the version file, and its value.
struct ServerVersion {
    QString Text;
    double Number = 0;
};

// The version file starts with the number, a comma as decimal separator; the leading run of
// digits and commas counts.
ServerVersion ReadServerVersion(const QByteArray& body) {
    QString text = QString::fromUtf8(body);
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
    const QString program = ProgramFile();
    SaveDialogRequest request{.Filter = NameFilter(Texts().SaveFilterText),
                              .DefaultSuffix = QStringLiteral("zip"),
                              .Folder = QFileInfo(program).absolutePath(),
                              .FileName = ChangeFileExt(program, QStringLiteral(".zip"))};
    for (;;) {
        const QString chosen = AskSaveFileName(parent, request);
        if (chosen.isEmpty()) return QString();
        const QString target = ChangeFileExt(chosen, QStringLiteral(".zip"));
        if (!QFileInfo::exists(target) ||
            ShowMessage(parent, MessageKind::Confirmation, ReplaceQuestion(target)))
            return target;
        request.Folder = QFileInfo(target).absolutePath();
        request.FileName = target;
    }
}

}  // namespace

const InfoTexts& CurrentInfoTexts() {
    return Texts();
}

void ResetInfoTextsForTesting() {
    Texts() = GermanTexts();
}

void SetInfoPromptsForTesting(InfoPrompts prompts) {
    Prompts() = std::move(prompts);
}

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

void SetProgramFileForTesting(std::optional<QString> path) {
    ProgramFileOverride() = std::move(path);
}

Tinfodialog::Tinfodialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("InfoDialog"));
    http = new QNetworkAccessManager(this);
    http->setProxy(QNetworkProxy::NoProxy);
    CreateControls();
    FormCreate();
}

Tinfodialog::~Tinfodialog() = default;

void Tinfodialog::Execute(QWidget* owner) {
    const auto dialog = std::make_unique<Tinfodialog>(owner);
    dialog->exec();
}

void Tinfodialog::CreateControls() {
    setFixedSize(434, 143);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);

    struct LabelSpec {
        QLabel*& label;
        const char* name;
        int top;
        QString caption;
        QString hint;
    };
    const LabelSpec labels[] = {
        {versionlabel, "versionlabel", 7, QStringLiteral("version"),
         QStringLiteral("Version|Geben Sie diese Informationen bei Kontaktaufnahme an")},
        {datumlabel, "datumlabel", 28, QStringLiteral("Datum"),
         QStringLiteral("Erstelldatum|Speicherdatum dieser Version")},
        {copyrightlabel, "copyrightlabel", 47, CompiledVersionResource().LegalCopyright,
         QStringLiteral("Urheber|Der Programmierer dieses Programmes")},
        {homepagelabel, "homepagelabel", 68, QStringLiteral("Homepage"),
         QStringLiteral("Homepage|Die Homepage mit interessanten Themen")},
    };
    for (const LabelSpec& spec : labels) {
        spec.label = new QLabel(spec.caption, this);
        spec.label->setObjectName(QLatin1String(spec.name));
        spec.label->move(29, spec.top);
        spec.label->adjustSize();
        SetDialogHint(spec.label, spec.hint);
    }

    struct ButtonSpec {
        QPushButton*& button;
        const char* name;
        QRect geometry;
        QString caption;
        QString hint;
        InfoPicture picture;
        void (Tinfodialog::*click)();
    };
    // Listed in tab order.
    const ButtonSpec buttons[] = {
        {okbut, "okbut", QRect(5, 93, 56, 27), QStringLiteral("&OK"),
         QStringLiteral("Ok|Schließt diesen Dialog"), InfoPicture::Ok, &Tinfodialog::Okbutclick},
        {getnewversion, "getnewversion", QRect(72, 93, 91, 27), QStringLiteral("&Neue Version"),
         QStringLiteral("Download|Holt eine neue Version dieses Programmes über das Internet"),
         InfoPicture::Update, &Tinfodialog::Getnewversionclick},
        {homepagebut, "homepagebut", QRect(171, 93, 83, 27), QStringLiteral("&Homepage"),
         QStringLiteral("Homepage|Ruft den Webbrowser mit der Homepage des Autors auf"),
         InfoPicture::Homepage, &Tinfodialog::Homepagebutclick},
        {emailbut, "emailbut", QRect(266, 93, 67, 27), QStringLiteral("&Mail"),
         QStringLiteral("E-Mail|Startet ihr Mailprogramm zum schreiben einer Mail an den Autor"),
         InfoPicture::Mail, &Tinfodialog::Emailbutclick},
        {SpendenButton, "SpendenButton", QRect(346, 93, 75, 27), QStringLiteral("Spenden"),
         QString(), InfoPicture::Donate, &Tinfodialog::SpendenButtonClick},
    };
    QWidget* previous = nullptr;
    for (const ButtonSpec& spec : buttons) {
        spec.button = new QPushButton(spec.caption, this);
        spec.button->setObjectName(QLatin1String(spec.name));
        spec.button->setGeometry(spec.geometry);
        spec.button->setIcon(InfoPictureIcon(spec.picture));
        if (!spec.hint.isEmpty()) SetDialogHint(spec.button, spec.hint);
        connect(spec.button, &QPushButton::clicked, this, spec.click);
        if (previous) setTabOrder(previous, spec.button);
        previous = spec.button;
    }
    okbut->setDefault(true);
    okbut->setFocus();
    // Created hidden; nothing in the program shows it.
    getnewversion->setVisible(false);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setGeometry(0, height() - 19, width(), 19);
    SetDialogHint(StatusBar, QStringLiteral("Status|Fortschritt des Downloads"));
}

void Tinfodialog::FormCreate() {
    Zipname = QFileInfo(ChangeFileExt(ProgramFile().toLower(), QStringLiteral(".zip"))).fileName();
    Homepage = kHomepage;
    Mailadresse = kMailadresse;
    if (GetUserLanguage() != 0) {
        getnewversion->setText(QStringLiteral("&Get new Version"));
        homepagebut->setText(QStringLiteral("&Homepage"));
        emailbut->setText(QStringLiteral("&Email"));
        SpendenButton->setText(QStringLiteral("&Donate"));
        Texts() = EnglishTexts();
    }
}

void Tinfodialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void Tinfodialog::FormShow() {
    setWindowTitle(Texts().InfoCaption + QGuiApplication::applicationDisplayName());
    GetVersionText(Version);
    const QString bits =
        sizeof(void*) == 8 ? QStringLiteral(" (64 Bit)") : QStringLiteral(" (32 Bit)");
    versionlabel->setText(QStringLiteral("Version : ") + Version + bits);
    versionlabel->adjustSize();
    homepagelabel->setText(QStringLiteral("Homepage: ") + Homepage);
    homepagelabel->adjustSize();
    // QFileInfo reports the time of a symbolic link's target.
    const QDateTime stamp = QFileInfo(ProgramFile()).lastModified().toLocalTime();
    datumlabel->setText(Texts().DateCaption + DateTimeText(stamp));
    datumlabel->adjustSize();
}

void Tinfodialog::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, so Esc leaves the dialog open.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tinfodialog::Okbutclick() {
    accept();
}

void Tinfodialog::Homepagebutclick() {
    OpenUrl(QUrl(Homepage));
}

void Tinfodialog::Emailbutclick() {
    OpenUrl(QUrl(QStringLiteral("mailto:") + Mailadresse));
}

void Tinfodialog::SpendenButtonClick() {
    OpenUrl(QUrl(kDonationPage));
}

void Tinfodialog::Getnewversionclick() {
    if (updating) return;
    updating = true;
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{updating};

    ServerVersion server;
    try {
        server = ReadServerVersion(FetchVersionFile());
    } catch (const std::exception& error) {
        ShowMessage(this, MessageKind::Error, QString::fromUtf8(error.what()));
        return;
    }
    double installedVersion = 0;
    if (!GetVersionNumber(installedVersion)) return;
    if (!IsNewerThanInstalled(server.Text)) {
        ShowMessage(this, MessageKind::Information, Texts().UpToDateText);
        return;
    }
    const QString question = FormatText(Texts().UpgradeQuestion, {installedVersion, server.Number});
    if (!ShowMessage(this, MessageKind::Confirmation, question)) return;
    try {
        DownloadArchive(installedVersion, server.Number);
    } catch (const std::exception&) {
        ShowMessage(this, MessageKind::Information, Texts().ConnectErrorText);
    }
}

QByteArray Tinfodialog::FetchVersionFile() {
    const UpdateTransferSettings settings = TransferSettings();
    const QUrl address =
        settings.DownloadFolder.resolved(QUrl(ChangeFileExt(Zipname, QStringLiteral(".ver"))));
    return Fetch(address, settings.MaxVersionFileBytes);
}

void Tinfodialog::DownloadArchive(double installedVersion, double serverVersion) {
    const UpdateTransferSettings settings = TransferSettings();
    const QByteArray archive =
        Fetch(settings.DownloadFolder.resolved(QUrl(Zipname)), settings.MaxArchiveBytes);

    const QString target = ChooseArchiveFile(this);
    if (target.isEmpty()) return;

    // Written atomically: a failed write leaves neither a partial archive nor a damaged
    // earlier file of that name.
    SaveFile file(target);
    if (!file.open() || file.write(archive.constData(), archive.size()) != archive.size() ||
        !file.commit())
        throw std::runtime_error(file.errorString().toStdString());

    if (!OpenUrl(QUrl::fromLocalFile(target)))
        ShowMessage(this, MessageKind::Information, Texts().UnzipFailedText);
    ShowMessage(this, MessageKind::Information,
                FormatText(Texts().InstallHintText, {installedVersion, serverVersion}));
}

QByteArray Tinfodialog::Fetch(const QUrl& url, qint64 maxBytes) {
    HttpFetch fetch(*http, TransferSettings().InactivityTimeoutMs);
    Filelen = static_cast<qint32>(fetch.Head(url));
    return fetch.Get(url, maxBytes, [this](qint64 count) { HttpWork(count); });
}

void Tinfodialog::HttpWork(qint64 workCount) {
    // The transfer waits in an event loop, so the dialog repaints without further help.
    StatusBar->showMessage(FormatText(Texts().ProgressText, {workCount, Filelen}));
}
