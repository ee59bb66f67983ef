// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <string>

#include "platform/Translation.h"
#include "version/VersionInfo.h"

namespace {

struct Translators {
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;
};

Translators& Loaded() {
    static Translators translators;
    return translators;
}

std::unique_ptr<QTranslator> Load(bool wanted, const QString& file, const QString& folder) {
    if (!wanted) return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, folder)) return nullptr;
    return translator;
}

}  // namespace

QString TranslatedEarly(const char* context, const char* sourceText) {
    return QString::fromStdString(platform::TranslatedEarly(context, sourceText));
}

InterfaceLanguage UserInterfaceLanguage() {
    return GetUserLanguage() == 0 ? InterfaceLanguage::German : InterfaceLanguage::English;
}

void LoadTranslations(InterfaceLanguage language) {
    // A replaced translator leaves the application's list as it is destroyed.
    Loaded().program = Load(language == InterfaceLanguage::English,
                            QStringLiteral("motivkarussell_en"), QStringLiteral(":/i18n"));
    platform::SetEarlyTranslator(
        [program = Loaded().program.get()](const char* context, const char* sourceText) {
            return program ? program->translate(context, sourceText).toStdString() : std::string();
        });
}

void InstallTranslations(InterfaceLanguage language) {
    LoadTranslations(language);
    // Qt's own texts are English in the source; German comes from the distribution's files.
    Loaded().qt = Load(language == InterfaceLanguage::German, QStringLiteral("qtbase_de"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    for (QTranslator* translator : {Loaded().qt.get(), Loaded().program.get()}) {
        if (translator) QCoreApplication::installTranslator(translator);
    }
}
