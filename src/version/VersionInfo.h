// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The program's version information, the stand-in for a version resource: the values are
// compiled into the program, and tests may supply others.

struct FixedFileVersion {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Release = 0;
    std::uint16_t Build = 0;
};

struct VersionResource {
    // Empty when the fixed part cannot be read; the readers then fall back to 1.0.0.0.
    std::optional<FixedFileVersion> FileVersion;
    FixedFileVersion ProductVersion;
    QString CompanyName;
    QString ProductName;
    QString FileDescription;
    QString LegalCopyright;
};

// The values compiled into this build.
const VersionResource& CompiledVersionResource();

// Tests pick the resource the readers see: a VersionResource, or std::nullopt for a program
// without one. ResetVersionResourceForTesting returns to the compiled values.
void SetVersionResourceForTesting(std::optional<VersionResource> resource);
void ResetVersionResourceForTesting();

// 0 for German in any region, 1 for English, 2 for any other language, as
// platform::UserLanguage gives the user's language.
int GetUserLanguage();

// "major.minor.release Build: build"; false, with text unchanged, without a resource.
bool GetVersionText(QString& text);

// major.minor as a number (minor 10 reads like minor 1); false without a resource.
bool GetVersionNumber(double& value);

// Whether a version written as numbers separated by commas ("3,10": major 3, minor 10) is
// newer than the installed file version, compared component by component as a person
// reads it, over the components the text gives: "3,10" is newer than 3.3.0.11, "3,3" and
// "3" are not. Numbers of any length compare by value. False without a resource.
bool IsNewerThanInstalled(const QString& versionText);
