// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>

// Thrown where an operation gives up because the program ends: no failure to report.
struct CutShortByTheEnd {};

// Runs the work and returns the text of the error it ended with, if any.
std::optional<QString> FailureOf(const std::function<void()>& work);
