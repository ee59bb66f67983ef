// SPDX-License-Identifier: GPL-3.0-or-later
#include "version/VersionInfo.h"

#include "platform/UserLanguage.h"

#include <QLocale>
#include <QStringList>

#include <iterator>

namespace {

const VersionResource kCompiled{
    .FileVersion =
        FixedFileVersion{MK_VERSION_MAJOR, MK_VERSION_MINOR, MK_VERSION_PATCH, MK_VERSION_TWEAK},
    .ProductVersion = FixedFileVersion{3, 1, 0, 0},
    .CompanyName = QStringLiteral("QX-Werk"),
    .ProductName = QStringLiteral("Motivkarussell"),
    .FileDescription = QStringLiteral("Setzt das Hintergrundbild periodisch neu"),
    .LegalCopyright = QStringLiteral("Copyright © QX-Werk"),
};

struct ResourceChoice {
    bool overridden = false;
    std::optional<VersionResource> resource;
};

ResourceChoice& Choice() {
    static ResourceChoice choice;
    return choice;
}

std::optional<VersionResource> CurrentResource() {
    if (Choice().overridden) return Choice().resource;
    return kCompiled;
}

FixedFileVersion FixedPartOrDefault(const VersionResource& resource) {
    return resource.FileVersion.value_or(FixedFileVersion{1, 0, 0, 0});
}

// Compares two runs of decimal digits by value, however long they are: negative, zero
// or positive.
int CompareDigitRuns(QStringView a, QStringView b) {
    while (a.startsWith(u'0')) a = a.mid(1);
    while (b.startsWith(u'0')) b = b.mid(1);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

const VersionResource& CompiledVersionResource() {
    return kCompiled;
}

void SetVersionResourceForTesting(std::optional<VersionResource> resource) {
    Choice() = ResourceChoice{true, std::move(resource)};
}

void ResetVersionResourceForTesting() {
    Choice() = ResourceChoice{};
}

int GetUserLanguage() {
    const std::string language = platform::UserLanguage();
    if (language == "de") return 0;
    if (language == "en") return 1;
    return 2;
}

bool GetVersionText(QString& text) {
    const std::optional<VersionResource> resource = CurrentResource();
    if (!resource) return false;
    const FixedFileVersion v = FixedPartOrDefault(*resource);
    text =
        QStringLiteral("%1.%2.%3 Build: %4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build);
    return true;
}

bool GetVersionNumber(double& value) {
    const std::optional<VersionResource> resource = CurrentResource();
    if (!resource) return false;
    const FixedFileVersion v = FixedPartOrDefault(*resource);
    // The minor part is read as decimal digits after the separator, so 2.10 gives 2.1.
    value = QLocale::c().toDouble(QStringLiteral("%1.%2").arg(v.Major).arg(v.Minor));
    return true;
}

bool IsNewerThanInstalled(const QString& versionText) {
    const std::optional<VersionResource> resource = CurrentResource();
    if (!resource) return false;
    const FixedFileVersion v = FixedPartOrDefault(*resource);
    const std::uint16_t installed[] = {v.Major, v.Minor, v.Release, v.Build};
    const QStringList components = versionText.split(u',');
    for (qsizetype i = 0; i < components.size() && i < qsizetype(std::size(installed)); ++i) {
        const int order = CompareDigitRuns(components[i], QString::number(installed[i]));
        if (order != 0) return order > 0;
    }
    return false;
}
