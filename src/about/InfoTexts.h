// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The language-dependent texts of the about dialog and the update check. They are German
// until a dialog is created under a non-German user language; then English for good.
// "%f" and "%d" mark the places FormatInfoText fills.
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

// Under a non-German user language switches the texts to English for good and returns
// true, so the dialog's captions can follow; otherwise leaves them as they are.
bool ApplyUserLanguageToInfoTexts();

// Fills each "%f" (two decimals, the user's locale) and "%d" in turn.
QString FormatInfoText(const QString& pattern, const QList<QVariant>& values);
