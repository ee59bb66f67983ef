// SPDX-License-Identifier: GPL-3.0-or-later
#include "version/VersionInfo.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <array>
#include <optional>
#include <string>

namespace {

// The three locale variables in the order the fixture saves them and the cases list them; index i
// pairs each name with saved_[i] and with the i-th value of a case.
constexpr std::array<const char*, 3> kLocaleVariables = {"LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the locale variables for one test and puts the previous values back afterwards.
class LocaleEnvironment : public ::testing::Test {
  protected:
    // Each variable is saved and then unset, so every test starts with none of them set and a case
    // sets only the ones it names.
    void SetUp() override {
        for (size_t i = 0; i < kLocaleVariables.size(); ++i) {
            // qEnvironmentVariableIsSet is checked first because qgetenv gives an empty array both
            // for an unset variable and for one set to the empty string, and TearDown must tell
            // the two apart.
            saved_[i] = qEnvironmentVariableIsSet(kLocaleVariables[i])
                            ? std::optional(qgetenv(kLocaleVariables[i]))
                            : std::nullopt;
            qunsetenv(kLocaleVariables[i]);
        }
    }
    // Puts back exactly what SetUp found: a variable that was unset before the test is unset
    // again, even if a case set it.
    void TearDown() override {
        for (size_t i = 0; i < kLocaleVariables.size(); ++i) {
            if (saved_[i])
                qputenv(kLocaleVariables[i], *saved_[i]);
            else
                qunsetenv(kLocaleVariables[i]);
        }
    }

  private:
    // One slot per entry of kLocaleVariables, so its size has to stay equal to that array's;
    // nullopt means the variable was not set.
    std::array<std::optional<QByteArray>, 3> saved_;
};

// One row of the language table: a null pointer means the variable is unset, while any string,
// even an empty one, is written with qputenv.
struct LanguageCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    int expected;
};

// From the table: German of any region or modifier gives 0, English gives 1, and French, "C" or no
// variable at all gives 2.
TEST_F(LocaleEnvironment, UserLanguageFollowsTheFirstSetLocaleVariable) {
    const LanguageCase cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", 0},
        {nullptr, nullptr, "de_CH.UTF-8", 0},
        {nullptr, nullptr, "de_AT@euro", 0},
        {nullptr, nullptr, "de", 0},
        {nullptr, nullptr, "en_US.UTF-8", 1},
        {nullptr, nullptr, "en_GB", 1},
        {nullptr, nullptr, "fr_FR.UTF-8", 2},
        {nullptr, nullptr, "C", 2},
        {nullptr, nullptr, nullptr, 2},
        // LC_ALL wins over the others, LC_MESSAGES over LANG.
        {"fr_FR.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", 2},
        {nullptr, "de_DE.UTF-8", "en_US.UTF-8", 0},
        {"en_US.UTF-8", nullptr, "de_DE.UTF-8", 1},
        // An empty variable counts as not set.
        {"", "", "de_CH.UTF-8", 0},
    };
    // Each case sets or unsets all three variables, so nothing from the previous case carries
    // over; the fixture restores the outer values only after the whole loop.
    for (const LanguageCase& c : cases) {
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (size_t i = 0; i < kLocaleVariables.size(); ++i) {
            if (values[i])
                qputenv(kLocaleVariables[i], values[i]);
            else
                qunsetenv(kLocaleVariables[i]);
        }
        // The message names all three values so a failing row can be found; unset ones print as
        // "(unset)" instead of streaming a null pointer.
        EXPECT_EQ(GetUserLanguage(), c.expected)
            << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
}

// Tests here replace the version resource and the default locale; TearDown brings back the
// compiled resource and the C locale so later tests see neither change.
class VersionResourceTest : public ::testing::Test {
  protected:
    void TearDown() override {
        ResetVersionResourceForTesting();
        QLocale::setDefault(QLocale::c());
    }

    // Copies the compiled resource and replaces only its fixed file version, so the cases differ
    // in that one field; std::nullopt models a resource without a readable fixed part.
    static VersionResource WithFileVersion(std::optional<FixedFileVersion> version) {
        VersionResource resource = CompiledVersionResource();
        resource.FileVersion = version;
        return resource;
    }
};

// Checks the resource built into the binary against the release constants, and the two readers
// against the build's text and number macros.
TEST_F(VersionResourceTest, CompiledResourceDescribesThisRelease) {
    const VersionResource& compiled = CompiledVersionResource();
    ASSERT_TRUE(compiled.FileVersion.has_value());
    EXPECT_EQ(compiled.ProductVersion.Major, 3);
    EXPECT_EQ(compiled.ProductVersion.Minor, 1);
    EXPECT_EQ(compiled.CompanyName, QStringLiteral("QX-Werk"));
    EXPECT_EQ(compiled.ProductName, QStringLiteral("Motivkarussell"));
    EXPECT_EQ(compiled.FileDescription, QStringLiteral("Setzt das Hintergrundbild periodisch neu"));

    QString text;
    EXPECT_TRUE(GetVersionText(text));
    EXPECT_EQ(text, QStringLiteral(MK_VERSION_TEXT));
    double number = 0;
    EXPECT_TRUE(GetVersionNumber(number));
    EXPECT_DOUBLE_EQ(number, MK_VERSION_NUMBER);
}

// One row: the fixed file version to install, the text GetVersionText must give and the number
// GetVersionNumber must give.
struct VersionCase {
    std::optional<FixedFileVersion> fileVersion;
    const char* text;
    double number;
};

// The text has the form "major.minor.patch Build: build"; the number joins major and minor as a
// decimal fraction, so {4, 12, 3, 65535} gives "4.12.3 Build: 65535" and 4.12.
TEST_F(VersionResourceTest, TextAndNumberComeFromTheSuppliedFileVersion) {
    const VersionCase cases[] = {
        {FixedFileVersion{2, 7, 0, 5}, "2.7.0 Build: 5", 2.7},
        {FixedFileVersion{4, 12, 3, 65535}, "4.12.3 Build: 65535", 4.12},
        // The minor part reads as decimal digits: 10 gives the same as 1.
        {FixedFileVersion{2, 10, 0, 0}, "2.10.0 Build: 0", 2.1},
        // Without a readable fixed part the readers fall back to 1.0.0.0.
        {std::nullopt, "1.0.0 Build: 0", 1.0},
    };
    // A German number format must not change how the number is read.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Text and number start with values no case expects, so a reader that returned true without
    // writing would fail the comparisons.
    for (const VersionCase& c : cases) {
        SetVersionResourceForTesting(WithFileVersion(c.fileVersion));
        QString text = QStringLiteral("unchanged");
        double number = -1;
        EXPECT_TRUE(GetVersionText(text));
        EXPECT_TRUE(GetVersionNumber(number));
        EXPECT_EQ(text.toStdString(), c.text);
        EXPECT_DOUBLE_EQ(number, c.number) << c.text;
    }
}

// With no resource at all both readers return false and keep the caller's values; resetting
// afterwards shows the failure came only from the missing resource.
TEST_F(VersionResourceTest, WithoutResourceBothFailAndLeaveTheirArgumentsAlone) {
    SetVersionResourceForTesting(std::nullopt);
    QString text = QStringLiteral("before");
    double number = 42.5;
    EXPECT_FALSE(GetVersionText(text));
    EXPECT_FALSE(GetVersionNumber(number));
    EXPECT_EQ(text, QStringLiteral("before"));
    EXPECT_EQ(number, 42.5);

    ResetVersionResourceForTesting();
    EXPECT_TRUE(GetVersionText(text));
    EXPECT_EQ(text, QStringLiteral(MK_VERSION_TEXT));
}

TEST_F(VersionResourceTest, ServerVersionIsComparedComponentByComponent) {
    const struct {
        const char* text;
        bool newer;
    } cases[] = {
        {"3,10", true},  // minor 10, not 3.1
        {"3,4", true},      {"4", true},
        {"3,3,0,12", true}, {"3,3,1", true},
        {"3,0010", true},   {"99999999999999999999999,0", true},  // beyond any integer type
        {"3,3", false},  // the components it gives are equal
        {"3", false},       {"3,3,0,11", false},
        {"03,03", false},   {"3,2", false},
        {"2,99", false},    {",5", false},
    };
    // The installed version for every row of the table is 3.3.0.11.
    SetVersionResourceForTesting(WithFileVersion(FixedFileVersion{3, 3, 0, 11}));
    for (const auto& c : cases) EXPECT_EQ(IsNewerThanInstalled(c.text), c.newer) << c.text;
    // Without a readable fixed part the installed version is 1.0.0.0.
    SetVersionResourceForTesting(WithFileVersion(std::nullopt));
    EXPECT_TRUE(IsNewerThanInstalled(QStringLiteral("1,1")));
    EXPECT_FALSE(IsNewerThanInstalled(QStringLiteral("1,0")));
    // With no resource at all nothing counts as newer, not even 9.9.
    SetVersionResourceForTesting(std::nullopt);
    EXPECT_FALSE(IsNewerThanInstalled(QStringLiteral("9,9")));
}

}  // namespace
