// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A caption as it is shown and read aloud: without the "&" that marks the letter of its
// access key; "&&" stands for one "&".
QString WithoutMnemonic(const QString& caption);
