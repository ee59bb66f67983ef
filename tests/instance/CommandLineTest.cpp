// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceCheck.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

namespace {

QStringList Split(const QString& text) {
    StringList list;
    SplitCommandLine(text, list);
    return list.Items();
}

struct SplitCase {
    const char16_t* text;
    QStringList items;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, BreaksAtBlanksOutsideQuotesAsTheMsvcRuntimeDoes) {
    EXPECT_EQ(Split(QString::fromUtf16(GetParam().text)), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(SplitCase{u"\"/opt/my app/motivkarussell\" -auto",
                                {"/opt/my app/motivkarussell", "-auto"}},
                      SplitCase{u"prog   a\"b c\"d", {"prog", "ab cd"}},
                      SplitCase{u"prog  -x   -y  ", {"prog", "-x", "-y"}},
                      SplitCase{u" prog -x", {"prog", "-x"}}, SplitCase{u"   ", {}},
                      SplitCase{u"a\tb c\nd", {"a", "b", "c\nd"}},
                      SplitCase{u"prog \"open ended arg -x", {"prog", "open ended arg -x"}},
                      SplitCase{u"\"a b\" \"c d\" e", {"a b", "c d", "e"}},
                      SplitCase{u"prog größe \u00a0x", {"prog", "größe", "\u00a0x"}},
                      SplitCase{u"", {}}, SplitCase{u"\"\" x \"\"", {"", "x", ""}},
                      // backslashes: literal unless before a quote, where pairs give one each
                      SplitCase{u"C:\\dir\\ a\\\\b", {"C:\\dir\\", "a\\\\b"}},
                      SplitCase{u"a\\\"b \"c\\\\\" d", {"a\"b", "c\\", "d"}},
                      SplitCase{u"a\\\\\\\"b a\\\\\\\\\"b c\"", {"a\\\"b", "a\\\\b c"}},
                      // inside quotes a doubled quote is one quote
                      SplitCase{u"\"a\"\"b\" c", {"a\"b", "c"}}, SplitCase{u"a\"\"b", {"ab"}}));

TEST(SplitCommandLine, AppendsToWhatTheListHolds) {
    StringList list;
    list.Add("kept");
    SplitCommandLine("a kept", list);
    EXPECT_EQ(list.Items(), QStringList({"kept", "a", "kept"}));
}

struct JoinCase {
    std::vector<std::string> arguments;
    const char16_t* line;
};

class JoinCommandLineTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinCommandLineTest, QuotesAsWindowsDoes) {
    EXPECT_EQ(platform::JoinCommandLine(GetParam().arguments), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinCommandLineTest,
    ::testing::Values(JoinCase{{"/usr/bin/motivkarussell"}, u"/usr/bin/motivkarussell"},
                      JoinCase{{"/opt/my app/mk", "-auto"}, u"\"/opt/my app/mk\" -auto"},
                      JoinCase{{"mk", "a\"b"}, u"mk \"a\\\"b\""},
                      JoinCase{{"mk", "", "x"}, u"mk \"\" x"},
                      JoinCase{{"mk", "tab\there", "ä€"}, u"mk \"tab\there\" ä€"},
                      JoinCase{{"", "-reg"}, u"\"\" -reg"},
                      JoinCase{{"mk", "a\\b", "a\\\"b"}, u"mk a\\b \"a\\\\\\\"b\""},
                      JoinCase{{"mk", "my dir\\\\", "\\"}, u"mk \"my dir\\\\\\\\\" \\"},
                      JoinCase{{}, u""}));

// What a second start sends is what the running copy reads, whatever the arguments hold.
TEST(CommandLine, JoinedLineSplitsBackIntoTheArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {"/home/u/My Programs/mk", "-auto"},
        {"mk", "a\" -quit \"b"},
        {"mk", "\"", "-next"},
        {"mk", "\\", "\\\\", "\\\"", "\\\\\"", "a\\", "a b\\", "a b\\\\", "\\\" \\\""},
        {"", "", " ", "\t", "\"\"", "\" \"", "\"\"\""},
        {"mk", "line\nbreak", "größe", "-next"},
        {"\"/opt/x\" -quit", "-show"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        QStringList expected;
        for (const std::string& argument : arguments) expected << QString::fromStdString(argument);
        const QString line = QString::fromStdU16String(platform::JoinCommandLine(arguments));
        EXPECT_EQ(Split(line), expected) << line.toStdString();
    }
}

TEST(CommandLine, ProcessCommandLineStartsWithTheProgramAsStarted) {
    const QString line = QString::fromStdU16String(platform::ProcessCommandLine());
    const QStringList items = Split(line);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_TRUE(items.front().endsWith("instance_tests")) << line.toStdString();
}

}  // namespace
