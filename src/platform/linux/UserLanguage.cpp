// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UserLanguage.h"

#include <QString>

namespace platform {
namespace {

// The language part of a locale name such as "de_CH.UTF-8@euro".
QString LanguageOf(const QString& localeName) {
    QString language = localeName;
    for (const QChar stop : {QChar('_'), QChar('.'), QChar('@'), QChar('-')}) {
        const qsizetype at = language.indexOf(stop);
        if (at >= 0) language.truncate(at);
    }
    return language.toLower();
}

}  // namespace

std::string UserLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) return LanguageOf(value).toStdString();
    }
    return {};
}

}  // namespace platform
