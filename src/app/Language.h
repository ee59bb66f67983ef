// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The interface's language. German is the source language of every text; any other user
// language gets English. Decided from the locale variables, as the about dialog decides.
enum class InterfaceLanguage { German, English };

InterfaceLanguage UserInterfaceLanguage();

// platform::TranslatedEarly for the texts of a start that ends before Qt's application object
// exists.
QString TranslatedEarly(const char* context, const char* sourceText);

// Loads the program's translation for the language, in place of the one loaded before.
// Until Qt's application object exists it serves TranslatedEarly.
void LoadTranslations(InterfaceLanguage language);

// Loads it and Qt's own (for its dialogs and buttons) and installs both in the
// application, in place of those installed before. Needs a QCoreApplication.
void InstallTranslations(InterfaceLanguage language);
