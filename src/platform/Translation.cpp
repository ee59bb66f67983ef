// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Translation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace platform {
namespace {

const QTranslator*& EarlyTranslator() {
    static const QTranslator* translator = nullptr;
    return translator;
}

}  // namespace

QString TranslatedEarly(const char* context, const char* sourceText) {
    if (QCoreApplication::instance() || !EarlyTranslator())
        return QCoreApplication::translate(context, sourceText);
    const QString translated = EarlyTranslator()->translate(context, sourceText);
    return translated.isEmpty() ? QString::fromUtf8(sourceText) : translated;
}

void SetEarlyTranslator(const QTranslator* translator) {
    EarlyTranslator() = translator;
}

}  // namespace platform
