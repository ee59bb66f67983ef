// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "shortcut/VersionInfo.h"

namespace {

struct Translators {
    QTranslator program;
    QTranslator qt;
};

Translators& Installed() {
    static Translators translators;
    return translators;
}

void Install(QTranslator& translator, bool wanted, const QString& file, const QString& folder) {
    QCoreApplication::removeTranslator(&translator);
    if (wanted && translator.load(file, folder)) QCoreApplication::installTranslator(&translator);
}

}  // namespace

InterfaceLanguage UserInterfaceLanguage() {
    return GetUserLanguage() == 0 ? InterfaceLanguage::German : InterfaceLanguage::English;
}

void InstallTranslations(InterfaceLanguage language) {
    const bool english = language == InterfaceLanguage::English;
    // Qt's own texts are English in the source; German comes from the distribution's files.
    Install(Installed().qt, !english, QStringLiteral("qtbase_de"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    Install(Installed().program, english, QStringLiteral("motivkarussell_en"),
            QStringLiteral(":/i18n"));
}
