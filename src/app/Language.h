// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The interface's language. German is the source language of every text; any other user
// language gets English. Decided from the locale variables, as the about dialog decides.
enum class InterfaceLanguage { German, English };

InterfaceLanguage UserInterfaceLanguage();

// Loads the program's translation and Qt's own (for its dialogs and buttons) for the
// language, in place of those loaded before. Until Qt's application object exists they
// serve platform::TranslatedEarly, the texts of a start that ends before it.
void LoadTranslations(InterfaceLanguage language);

// Loads them and installs them in the application. Needs a QCoreApplication.
void InstallTranslations(InterfaceLanguage language);
