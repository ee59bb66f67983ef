// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/InfoTexts.h"

#include <QLocale>
#include <QRegularExpression>

#include "version/VersionInfo.h"

namespace {

// German is the starting set; each field has an English counterpart in EnglishTexts with the same
// placeholders in the same order.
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
    // Initialised on the first call. ResetInfoTextsForTesting and ApplyUserLanguageToInfoTexts
    // overwrite this one copy, so references handed out by CurrentInfoTexts see the change.
    static InfoTexts texts = GermanTexts();
    return texts;
}

}  // namespace

const InfoTexts& CurrentInfoTexts() {
    return Texts();
}

void ResetInfoTextsForTesting() {
    Texts() = GermanTexts();
}

bool ApplyUserLanguageToInfoTexts() {
    // A user language of 0 keeps the current texts and returns false. Any other value switches to
    // English, and only the test reset switches back.
    if (GetUserLanguage() == 0) return false;
    Texts() = EnglishTexts();
    return true;
}

QString FormatInfoText(const QString& pattern, const QList<QVariant>& values) {
    // Matches only "%f" and "%d"; any other "%" sequence is left in the text untouched.
    static const QRegularExpression placeholder(QStringLiteral("%[fd]"));
    QString text = pattern;
    qsizetype from = 0;
    for (const QVariant& value : values) {
        const QRegularExpressionMatch match = placeholder.match(text, from);
        // If there are more values than placeholders, the extra values are ignored; if there are
        // fewer, the remaining placeholders stay as written.
        if (!match.hasMatch()) break;
        const QString filled = match.captured() == QLatin1String("%f")
                                   ? QLocale().toString(value.toDouble(), 'f', 2)
                                   : QString::number(value.toLongLong());
        text.replace(match.capturedStart(), match.capturedLength(), filled);
        // The next search starts after the inserted number, so each value fills the next
        // placeholder to the right.
        from = match.capturedStart() + filled.size();
    }
    return text;
}
