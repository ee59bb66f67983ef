// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/Info.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QStatusBar>

#include <exception>
#include <memory>

#include "about/InfoPictures.h"
#include "about/InfoTexts.h"
#include "about/UpdateCheck.h"
#include "scan/FileName.h"
#include "timetext/TimeText.h"
#include "version/VersionInfo.h"
#include "widgets/Dialogs.h"
#include "widgets/HintText.h"

namespace {

// Homepage and Mailadresse are copied from the first two in FormCreate. The donation page is
// opened directly.
const QString kHomepage = QStringLiteral("http://www.qx-werk.de");
const QString kMailadresse = QStringLiteral("\"QX-Werk\" <info@qx-werk.de>");
const QString kDonationPage = QStringLiteral("https://www.qx-werk.de/spenden");

// Every hinted control of this dialog shows its tool tip for 5000 ms.
void SetDialogHint(QWidget* widget, const QString& hint) {
    SetHint(widget, hint);
    widget->setToolTipDuration(5000);
}

// The locale's short date, one blank and its long time without the time zone; the date
// alone at exactly midnight.
QString DateTimeText(const QDateTime& stamp) {
    // Uses the default locale. Only 00:00:00.000 counts as midnight; one second later the time is
    // shown.
    const QLocale locale;
    const QString date = locale.toString(stamp.date(), QLocale::ShortFormat);
    if (stamp.time() == QTime(0, 0)) return date;
    return date + QLatin1Char(' ') + LongTimeText(locale, stamp.time());
}

}  // namespace

// CreateControls must run first, because FormCreate relabels the buttons it creates. With NoProxy,
// the update requests bypass any application or system proxy.
Tinfodialog::Tinfodialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("InfoDialog"));
    http = new QNetworkAccessManager(this);
    http->setProxy(QNetworkProxy::NoProxy);
    CreateControls();
    FormCreate();
}

Tinfodialog::~Tinfodialog() = default;

// The unique_ptr deletes the dialog as soon as exec returns, even though owner is its parent.
void Tinfodialog::Execute(QWidget* owner) {
    const auto dialog = std::make_unique<Tinfodialog>(owner);
    dialog->exec();
}

void Tinfodialog::CreateControls() {
    setFixedSize(434, 143);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);

    // The reference to the member pointer lets the loop assign versionlabel, datumlabel and the
    // others.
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
        // Sizes each label to its starting caption. FormShow adjusts again after it replaces the
        // texts.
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
        // The slot is connected to the button's clicked signal below.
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
    // Tab order follows the array. The empty hint leaves SpendenButton without a tool tip.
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
    // As the default button, okbut is triggered by Enter.
    okbut->setDefault(true);
    okbut->setFocus();
    // Created hidden; nothing in the program shows it.
    getnewversion->setVisible(false);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // Placed by hand along the bottom 19 pixels. This relies on the fixed size set above.
    StatusBar->setGeometry(0, height() - 19, width(), 19);
    SetDialogHint(StatusBar, QStringLiteral("Status|Fortschritt des Downloads"));
}

void Tinfodialog::FormCreate() {
    // Lowercases the program file path, swaps its extension for .zip and keeps only the file name,
    // without its folder.
    Zipname =
        QFileInfo(ChangeFileExt(InfoProgramFile().toLower(), QStringLiteral(".zip"))).fileName();
    Homepage = kHomepage;
    Mailadresse = kMailadresse;
    // When this returns true, the button captions switch to English. The labels get their texts
    // later, in FormShow.
    if (ApplyUserLanguageToInfoTexts()) {
        getnewversion->setText(QStringLiteral("&Get new Version"));
        homepagebut->setText(QStringLiteral("&Homepage"));
        emailbut->setText(QStringLiteral("&Email"));
        SpendenButton->setText(QStringLiteral("&Donate"));
    }
}

void Tinfodialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system. FormShow runs only when the program
    // itself shows the dialog, as exec does.
    if (!event->spontaneous()) FormShow();
}

void Tinfodialog::FormShow() {
    setWindowTitle(CurrentInfoTexts().InfoCaption + QGuiApplication::applicationDisplayName());
    // Fills the Version member that the label below uses.
    GetVersionText(Version);
    const QString bits =
        sizeof(void*) == 8 ? QStringLiteral(" (64 Bit)") : QStringLiteral(" (32 Bit)");
    versionlabel->setText(QStringLiteral("Version : ") + Version + bits);
    versionlabel->adjustSize();
    homepagelabel->setText(QStringLiteral("Homepage: ") + Homepage);
    homepagelabel->adjustSize();
    // QFileInfo reports the time of a symbolic link's target.
    const QDateTime stamp = QFileInfo(InfoProgramFile()).lastModified().toLocalTime();
    datumlabel->setText(CurrentInfoTexts().DateCaption + DateTimeText(stamp));
    datumlabel->adjustSize();
}

void Tinfodialog::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, so Esc leaves the dialog open.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event keeps QDialog's default handling of Esc, which would reject the
        // dialog, from running.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tinfodialog::Okbutclick() {
    accept();
}

void Tinfodialog::Homepagebutclick() {
    CurrentDialogs().OpenUrl(QUrl(Homepage));
}

void Tinfodialog::Emailbutclick() {
    CurrentDialogs().OpenUrl(QUrl(QStringLiteral("mailto:") + Mailadresse));
}

void Tinfodialog::SpendenButtonClick() {
    CurrentDialogs().OpenUrl(QUrl(kDonationPage));
}

void Tinfodialog::Getnewversionclick() {
    // The download waits in nested event loops, so a second click could arrive mid-update. Done's
    // destructor clears the flag on every way out, exceptions included.
    if (updating) return;
    updating = true;
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{updating};

    UpdateDownload download(
        *http, Zipname, [this](qint64 length) { Filelen = static_cast<qint32>(length); },
        [this](qint64 count) { HttpWork(count); });
    ServerVersion server;
    try {
        server = download.FetchServerVersion();
    } catch (const std::exception& error) {
        CurrentDialogs().Message(this, MessageKind::Error, QString::fromUtf8(error.what()));
        return;
    }
    double installedVersion = 0;
    // If the installed version number cannot be read, the check ends without a message.
    if (!GetVersionNumber(installedVersion)) return;
    // The comparison uses the server's version text, while the question shows both numeric
    // versions.
    if (!IsNewerThanInstalled(server.Text)) {
        CurrentDialogs().Message(this, MessageKind::Information, CurrentInfoTexts().UpToDateText);
        return;
    }
    const QString question =
        FormatInfoText(CurrentInfoTexts().UpgradeQuestion, {installedVersion, server.Number});
    // Message returns true only when the user confirms.
    if (!CurrentDialogs().Message(this, MessageKind::Confirmation, question)) return;
    try {
        download.DownloadArchive(this, installedVersion, server.Number);
    } catch (const std::exception&) {
        CurrentDialogs().Message(this, MessageKind::Information,
                                 CurrentInfoTexts().ConnectErrorText);
    }
}

void Tinfodialog::HttpWork(qint64 workCount) {
    // The transfer waits in an event loop, so the dialog repaints without further help.
    StatusBar->showMessage(FormatInfoText(CurrentInfoTexts().ProgressText, {workCount, Filelen}));
}
