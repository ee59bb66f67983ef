// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UserLanguage.h"

#include <windows.h>

#include "platform/windows/Wide.h"

namespace platform {

std::string UserLanguage() {
    const LANGID language = GetUserDefaultLangID();
    switch (PRIMARYLANGID(language)) {
        case LANG_GERMAN:
            return "de";
        case LANG_ENGLISH:
            return "en";
        default:
            break;
    }
    wchar_t name[16] = {};
    const int length = GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SISO639LANGNAME,
                                      name, static_cast<int>(std::size(name)));
    return length > 1 ? detail::Narrow(std::wstring_view(name, size_t(length - 1))) : std::string();
}

}  // namespace platform
