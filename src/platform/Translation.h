// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QTranslator;

namespace platform {

// The translation of a text made before Qt's application object exists (the answers on the
// command line, a missing display, an unusable instance channel): QCoreApplication::translate
// has no translators until then. Once the application exists, its translators answer, as
// for every other text. Without a translation the German source text is the answer.
QString TranslatedEarly(const char* context, const char* sourceText);

// The translator TranslatedEarly consults while no application exists; null for none. It
// must outlive every such lookup.
void SetEarlyTranslator(const QTranslator* translator);

}  // namespace platform
