// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The translation of a text made before Qt's application object exists (the answers on the
// command line, a missing display, an unusable instance channel), in UTF-8:
// QCoreApplication::translate has no translators until then. Once the application exists,
// its translators answer, as for every other text. Without a translation the German source
// text is the answer.
std::string TranslatedEarly(const char* context, const char* sourceText);

// Looks a text up in the program's translation: empty when it has none.
using EarlyTranslator = std::function<std::string(const char* context, const char* sourceText)>;

// The translator TranslatedEarly consults while no application exists; empty for none.
void SetEarlyTranslator(EarlyTranslator translator);

// text with %1 ... %9 replaced by the arguments, all at once.
std::string WithArguments(const std::string& text, const std::vector<std::string>& arguments);

}  // namespace platform
