// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

#include "platform/Translation.h"
#include "shortcut/VersionInfo.h"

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
    auto translator = std::make_unique<QTranslator>();
    if (!wanted || !translator->load(file, folder)) return nullptr;
    return translator;
}

}  // namespace

InterfaceLanguage UserInterfaceLanguage() {
    return GetUserLanguage() == 0 ? InterfaceLanguage::German : InterfaceLanguage::English;
}

void LoadTranslations(InterfaceLanguage language) {
    const bool english = language == InterfaceLanguage::English;
    Translators& loaded = Loaded();
    // Replaced translators leave the application's list as they are destroyed.
    // Qt's own texts are English in the source; German comes from the distribution's files.
    loaded.qt = Load(!english, QStringLiteral("qtbase_de"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    loaded.program = Load(english, QStringLiteral("motivkarussell_en"), QStringLiteral(":/i18n"));
    platform::SetEarlyTranslator(loaded.program.get());
}

void InstallTranslations(InterfaceLanguage language) {
    LoadTranslations(language);
    for (QTranslator* translator : {Loaded().qt.get(), Loaded().program.get()}) {
        if (translator) QCoreApplication::installTranslator(translator);
    }
}
