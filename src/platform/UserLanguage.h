// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// The user's language as a small-letter ISO 639 code ("de" for German in any region),
// empty when unknown. On Linux the locale variables LC_ALL, LC_MESSAGES and LANG decide,
// the first one set; on Windows the user's default language (GetUserDefaultLangID).
std::string UserLanguage();

}  // namespace platform
