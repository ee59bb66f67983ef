// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Translation.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <utility>

namespace platform {
namespace {

EarlyTranslator& Early() {
    static EarlyTranslator translator;
    return translator;
}

}  // namespace

std::string TranslatedEarly(const char* context, const char* sourceText) {
    if (QCoreApplication::instance() || !Early())
        return QCoreApplication::translate(context, sourceText).toStdString();
    const std::string translated = Early()(context, sourceText);
    return translated.empty() ? sourceText : translated;
}

void SetEarlyTranslator(EarlyTranslator translator) {
    Early() = std::move(translator);
}

// One pass, not QString::arg once per argument: an argument that holds "%2" (a folder's
// name) must not be filled in again.
std::string WithArguments(const std::string& text, const std::vector<std::string>& arguments) {
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t number = i + 1 < text.size() ? std::size_t(text[i + 1] - '0') : 0;
        if (text[i] == '%' && number >= 1 && number <= arguments.size()) {
            filled += arguments[number - 1];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

}  // namespace platform
