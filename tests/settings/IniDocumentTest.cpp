// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniDocument.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "scan/FileName.h"
#include "settings/SettingsTestSupport.h"

namespace {

// The section name is written in lowercase by the program. One test stores it in capitals to check
// case-insensitive lookup.
const QString kForm = QStringLiteral("hintergrundbildeinstellungen");

class IniDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& name = QStringLiteral("motivkarussell.ini")) const {
        return dir_.filePath(name);
    }

    QTemporaryDir dir_;
    // The fixture starts every test under the C locale. Tests that need another separator open
    // their own LocaleScope.
    LocaleScope locale_{QLocale::c()};
};

// Three documents are saved one after another on the same path, each reading the file the last one
// wrote. The expected bytes show the rules. Lines end in CRLF, and a blank line follows each
// section. Sections stay in the order first written. New keys go to the end of their existing
// section, which is why Width to Top follow Sortieren. Booleans are stored as 1 and 0.
TEST_F(IniDocumentTest, FirstCompleteSaveOfThreeOperationsIsByteExact) {
    {
        IniDocument ini(Path());
        ini.WriteInteger(QStringLiteral("Hintergrund"), QStringLiteral("Farbe"), 0);
        ini.WriteInteger(QStringLiteral("LastNum"), QStringLiteral("Index"), -1);
        ini.UpdateFile();
    }
    {
        IniDocument ini(Path());
        ini.WriteBool(kForm, QStringLiteral("SektionVorhanden"), true);
        ini.WriteInteger(QStringLiteral("Check"), QStringLiteral("WroteSuccesful"), 1);
        ini.WriteInteger(kForm, QStringLiteral("Optionen"), -1);
        ini.WriteInteger(kForm, QStringLiteral("bildoptionen"), 1);
        ini.WriteBool(kForm, QStringLiteral("usedateiliste"), true);
        ini.WriteString(kForm, QStringLiteral("verzeichnis"), QString());
        ini.WriteString(kForm, QStringLiteral("filter"), QStringLiteral("*.jpg;*.jpeg;*.png"));
        ini.WriteFloat(kForm, QStringLiteral("Minuten"), 0);
        ini.WriteBool(kForm, QStringLiteral("Sortieren"), false);
        ini.UpdateFile();
    }
    {
        IniDocument ini(Path());
        ini.WriteInteger(kForm, QStringLiteral("Width"), 540);
        ini.WriteInteger(kForm, QStringLiteral("Height"), 310);
        ini.WriteInteger(kForm, QStringLiteral("Left"), -8);
        ini.WriteInteger(kForm, QStringLiteral("Top"), 120);
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[Hintergrund]\r\n"
                                            "Farbe=0\r\n"
                                            "\r\n"
                                            "[LastNum]\r\n"
                                            "Index=-1\r\n"
                                            "\r\n"
                                            "[hintergrundbildeinstellungen]\r\n"
                                            "SektionVorhanden=1\r\n"
                                            "Optionen=-1\r\n"
                                            "bildoptionen=1\r\n"
                                            "usedateiliste=1\r\n"
                                            "verzeichnis=\r\n"
                                            "filter=*.jpg;*.jpeg;*.png\r\n"
                                            "Minuten=0\r\n"
                                            "Sortieren=0\r\n"
                                            "Width=540\r\n"
                                            "Height=310\r\n"
                                            "Left=-8\r\n"
                                            "Top=120\r\n"
                                            "\r\n"
                                            "[Check]\r\n"
                                            "WroteSuccesful=1\r\n"
                                            "\r\n"));
}

TEST_F(IniDocumentTest, EmptyDocumentWritesAnEmptyFileAndMissingFileReadsAsEmpty) {
    IniDocument ini(Path());
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    ini.UpdateFile();
    // An empty document saves as zero bytes, not even a lone line break.
    EXPECT_EQ(ReadBytes(Path()), QByteArray());
}

TEST_F(IniDocumentTest, ReadingTrimsSkipsAndKeepsStoredLines) {
    // Lines before the first section are dropped, and so are comment and blank lines. A line
    // without '=' is kept on save but is no key. Names and values are trimmed, and only the first
    // '=' splits a line. A lone CR ends a line. A repeated [First] is merged into the first one.
    WriteBytes(Path(),
               "orphan=dropped\n"
               "; comment before\r\n"
               "  [ First ]  \r\n"
               "\tkey one  =  value with = inside  \r"
               "\r\n"
               "   ; indented comment\n"
               "no separator here\n"
               "  [Second]\n"
               "empty=\n"
               "[First]\n"
               "late=merged\n");
    IniDocument ini(Path());

    EXPECT_EQ(ini.ReadSections(), QStringList({"First", "Second"}));
    EXPECT_EQ(ini.ReadString("first", "KEY ONE", {}), QStringLiteral("value with = inside"));
    // An empty stored value reads as an empty string, not as the default.
    EXPECT_EQ(ini.ReadString("Second", "empty", "dflt"), QString());
    EXPECT_EQ(ini.ReadString("First", "late", {}), QStringLiteral("merged"));
    EXPECT_EQ(ini.ReadSection("First"), QStringList({"key one", "late"}));
    EXPECT_FALSE(ini.ValueExists("First", "no separator here"));
    EXPECT_FALSE(ini.ValueExists("First", "orphan"));

    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[First]\r\n"
                                            "key one=value with = inside\r\n"
                                            "no separator here\r\n"
                                            "late=merged\r\n"
                                            "\r\n"
                                            "[Second]\r\n"
                                            "empty=\r\n"
                                            "\r\n"));
}

TEST_F(IniDocumentTest, HandEditedKeyInOtherCaseIsReplacedInPlaceWithTheProgramsSpelling) {
    // The key matches case-insensitively. It is rewritten in its place with the program's
    // spelling, while the section header keeps the file's spelling. The new section "check" is
    // appended with the spelling it was given.
    WriteBytes(Path(),
               "[HINTERGRUNDBILDEINSTELLUNGEN]\r\n"
               "Optionen=3\r\n"
               "FILTER=*.gif\r\n"
               "Sortieren=1\r\n");
    IniDocument ini(Path());
    EXPECT_EQ(ini.ReadString(kForm, "filter", {}), QStringLiteral("*.gif"));

    ini.WriteString(kForm, "filter", "*.png");
    ini.WriteString("check", "WroteSuccesful", "1");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[HINTERGRUNDBILDEINSTELLUNGEN]\r\n"
                                            "Optionen=3\r\n"
                                            "filter=*.png\r\n"
                                            "Sortieren=1\r\n"
                                            "\r\n"
                                            "[check]\r\n"
                                            "WroteSuccesful=1\r\n"
                                            "\r\n"));
}

TEST_F(IniDocumentTest, AwkwardTextValuesAreWrittenUnchangedAndReadBackTrimmed) {
    struct Case {
        const char* value;
        const char* readBack;
    };
    // Values are written verbatim after '=', and reading trims only ordinary blanks. So no-break
    // spaces, tabs, ';', '[' and quotes all survive. The empty value reads as "" rather than the
    // default "dflt".
    const Case cases[] = {
        {"  leading and trailing  ", "leading and trailing"},
        {"a=b=c", "a=b=c"},
        {";not a comment", ";not a comment"},
        {"*.jpg; *.png;;", "*.jpg; *.png;;"},
        {"\"quoted\"", "\"quoted\""},
        {"[Check]", "[Check]"},
        {"Grüße aus Köln, 5 €", "Grüße aus Köln, 5 €"},
        {"tab\tinside", "tab\tinside"},
        {"\u00A0no-break blank kept\u00A0", "\u00A0no-break blank kept\u00A0"},
        {"", ""},
    };
    {
        IniDocument ini(Path());
        for (int i = 0; i < std::ssize(cases); ++i) {
            ini.WriteString("Values", QStringLiteral("k%1").arg(i),
                            QString::fromUtf8(cases[i].value));
        }
        ini.UpdateFile();
    }
    const QString fileText = QString::fromUtf8(ReadBytes(Path()));
    IniDocument reread(Path());
    for (int i = 0; i < std::ssize(cases); ++i) {
        const QString key = QStringLiteral("k%1").arg(i);
        EXPECT_TRUE(fileText.contains(key + '=' + QString::fromUtf8(cases[i].value) + "\r\n"))
            << cases[i].value;
        EXPECT_EQ(reread.ReadString("Values", key, "dflt"), QString::fromUtf8(cases[i].readBack))
            << cases[i].value;
    }
}

// Each CR and each LF in a value becomes one space. "*.jpg\r\n[Check]\nWroteSuccesful=1" is stored
// as "*.jpg  [Check] WroteSuccesful=1": two spaces come from \r\n and one from \n, so no new
// section can appear.
TEST_F(IniDocumentTest, LineBreaksInAValueCannotInjectLines) {
    {
        IniDocument ini(Path());
        ini.WriteString("Form", "filter", "*.jpg\r\n[Check]\nWroteSuccesful=1");
        ini.UpdateFile();
    }
    IniDocument reread(Path());
    EXPECT_FALSE(reread.SectionExists("Check"));
    EXPECT_EQ(reread.ReadSection("Form"), QStringList{"filter"});
    EXPECT_EQ(reread.ReadString("Form", "filter", {}),
              QStringLiteral("*.jpg  [Check] WroteSuccesful=1"));
}

TEST_F(IniDocumentTest, IntegerAndBooleanValueForms) {
    struct Case {
        const char* stored;
        std::optional<int> integer;
    };
    // Decimal takes an optional sign, and hex takes a 0x, 0X or $ prefix. Hex is read as 32 bits,
    // so "$FFFFFFFF" is -1 and "-$10" is -16. More than eight hex digits, a decimal beyond int
    // range, or any trailing text gives no value; no partial parse is made.
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$FF", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"0xFFFFFF", 0xFFFFFF},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"0", 0},
        {"0x", std::nullopt},
        {"0x1G", std::nullopt},
        {"$", std::nullopt},
        {"$100000000", std::nullopt},
        {"2147483648", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"1 2", std::nullopt},
        {"true", std::nullopt},
        {"", std::nullopt},
    };
    QByteArray file = "[V]\r\n";
    // The key is "k" plus the stored text, so the empty case uses the key "k" with an empty value.
    for (const Case& c : cases) file += QByteArray("k") + c.stored + "=" + c.stored + "\r\n";
    WriteBytes(Path(), file);
    IniDocument ini(Path());
    for (const Case& c : cases) {
        const QString key = QStringLiteral("k") + c.stored;
        EXPECT_EQ(IniDocument::ParseInteger(c.stored), c.integer) << c.stored;
        EXPECT_EQ(ini.ReadInteger("V", key, 99), c.integer.value_or(99)) << c.stored;
        // ReadBool follows ReadInteger: any parsed non-zero value is true, and text that does not
        // parse yields the given default.
        if (c.integer) {
            EXPECT_EQ(ini.ReadBool("V", key, true), *c.integer != 0) << c.stored;
            EXPECT_EQ(ini.ReadBool("V", key, false), *c.integer != 0) << c.stored;
        } else {
            EXPECT_TRUE(ini.ReadBool("V", key, true)) << c.stored;
            EXPECT_FALSE(ini.ReadBool("V", key, false)) << c.stored;
        }
    }
    EXPECT_EQ(ini.ReadInteger("V", "missing", -3), -3);
    EXPECT_EQ(ini.ReadInteger("missing", "k42", -3), -3);
}

TEST_F(IniDocumentTest, FloatsAreWrittenShortestWithTheUsersSeparator) {
    struct Case {
        double value;
        const char* point;
        const char* comma;
    };
    // FormatFloat writes the shortest text of up to 15 significant digits that gives the value
    // back. 0.1 + 0.2 becomes "0.3", and 1/3 becomes fifteen threes. 1e15 switches to an uppercase
    // E with no plus sign, while the fifteen-digit 123456789012345 stays fixed. No group separator
    // is ever written.
    const Case cases[] = {
        {2.5, "2.5", "2,5"},
        {0.1 + 0.2, "0.3", "0,3"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {-0.25, "-0.25", "-0,25"},
        {100, "100", "100"},
        {12345.678, "12345.678", "12345,678"},
        {123456789012345, "123456789012345", "123456789012345"},
        {1e15, "1E15", "1E15"},
        {1.5e20, "1.5E20", "1,5E20"},
        {0.00001, "0.00001", "0,00001"},
        {1.5e-7, "1.5E-7", "1,5E-7"},
        {0, "0", "0"},
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const Case& c : cases) {
        EXPECT_EQ(IniDocument::FormatFloat(c.value, english), QString::fromLatin1(c.point));
        EXPECT_EQ(IniDocument::FormatFloat(c.value, german), QString::fromLatin1(c.comma));
        const double back = IniDocument::ParseFloat(c.comma, german).value_or(NAN);
        // The tolerance is relative, so zero must round-trip exactly.
        EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-14) << c.comma;
    }

    // WriteFloat uses the separator of the current default locale, here a comma, not a fixed one.
    LocaleScope germanUser(german);
    IniDocument ini(Path());
    ini.WriteFloat("V", "Minuten", 2.5);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[V]\r\nMinuten=2,5\r\n\r\n"));
}

TEST_F(IniDocumentTest, FloatsAreParsedStrictlyByTheUsersSeparator) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // The text is trimmed, a sign and a lowercase e are accepted, and either part around the
    // separator may be empty. Group separators, a second separator, a bare exponent, inf, nan, hex
    // and overflow such as 1E400 give no value.
    const Case cases[] = {
        {"2,5", 2.5},
        {"-0,25", -0.25},
        {"+3", 3},
        {",5", 0.5},
        {"5,", 5},
        {"1,5E-3", 0.0015},
        {"1e3", 1000},
        {"  7,75 ", 7.75},
        {"1.234,5", std::nullopt},
        {"1,2,3", std::nullopt},
        {",", std::nullopt},
        {"E5", std::nullopt},
        {"1E", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1E400", std::nullopt},
        {"0x10", std::nullopt},
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const Case& c : cases) {
        EXPECT_EQ(IniDocument::ParseFloat(c.text, german), c.value) << c.text;
    }
}

// Under a locale with a decimal point, "2,5" stored under a German locale must neither
// be lost (the control falling back to its current value) nor read as 25 through a
// group separator; the same holds the other way round.
TEST_F(IniDocumentTest, DecimalCommaTrapValueSurvivesALocaleChange) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        QLocale writer;
        QLocale reader;
        const char* stored;
    };
    const Case cases[] = {{german, english, "Minuten=2,5"}, {english, german, "Minuten=2.5"}};
    for (const Case& c : cases) {
        {
            LocaleScope scope(c.writer);
            IniDocument ini(Path());
            ini.WriteFloat(kForm, "Minuten", 2.5);
            ini.UpdateFile();
        }
        EXPECT_TRUE(ReadBytes(Path()).contains(c.stored));
        LocaleScope scope(c.reader);
        IniDocument ini(Path());
        EXPECT_EQ(ini.ReadFloat(kForm, "Minuten", 10), 2.5) << c.stored;
    }
    // Either mark is taken as the decimal separator and never as a group separator. "1,234" under
    // English is therefore 1.234, not 1234, which lets the cases above survive a locale change.
    EXPECT_EQ(IniDocument::ParseFloat("1,234", english), 1.234);
    EXPECT_EQ(IniDocument::ParseFloat("1.234", german), 1.234);
}

TEST_F(IniDocumentTest, DateTimesCountDaysSinceTheEndOf1899) {
    struct Case {
        QDateTime value;
        double days;
        const char* stored;
    };
    // Day 0 is 1899-12-30 at midnight. The integer part counts days and the fraction is the time
    // of day, whatever the sign: -1.25 is day -1, that is 1899-12-29, at 0.25 of a day, 06:00. The
    // last case has milliseconds and must round-trip exactly, so no text is fixed for it.
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0, "0"},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2, "2"},
        {QDateTime(QDate(2024, 3, 1), QTime(12, 0)), 45352.5, "45352,5"},
        {QDateTime(QDate(2024, 3, 1), QTime(18, 0)), 45352.75, "45352,75"},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25, "-1,25"},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0)), -693593, "-693593"},
        {QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 450)), 45352.430907986111, nullptr},
    };
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    {
        IniDocument ini(Path());
        for (int i = 0; i < std::ssize(cases); ++i) {
            EXPECT_NEAR(IniDocument::DateTimeToDays(cases[i].value), cases[i].days, 1e-9);
            EXPECT_EQ(IniDocument::DaysToDateTime(cases[i].days), cases[i].value);
            ini.WriteDateTime("D", QString::number(i), cases[i].value);
            if (cases[i].stored) {
                EXPECT_EQ(ini.ReadString("D", QString::number(i), {}), cases[i].stored);
            }
        }
        // "gestern" does not parse. "1E9" parses as a number but must still yield the fallback
        // date.
        ini.WriteString("D", "bad", "gestern");
        ini.WriteString("D", "huge", "1E9");
        ini.UpdateFile();
    }
    IniDocument reread(Path());
    for (int i = 0; i < std::ssize(cases); ++i) {
        EXPECT_EQ(reread.ReadDateTime("D", QString::number(i), {}), cases[i].value) << i;
    }
    const QDateTime fallback(QDate(2000, 1, 1), QTime(1, 2));
    EXPECT_EQ(reread.ReadDateTime("D", "bad", fallback), fallback);
    EXPECT_EQ(reread.ReadDateTime("D", "huge", fallback), fallback);
    EXPECT_EQ(reread.ReadDateTime("D", "missing", fallback), fallback);
}

// The byte order mark is written first. Each UTF-16 code unit is then split into its high and low
// byte in the requested order.
QByteArray Utf16Bytes(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar ch : text) {
        const char high = static_cast<char>(ch.unicode() >> 8);
        const char low = static_cast<char>(ch.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

TEST_F(IniDocumentTest, EncodingsAreDetectedAndKeptOnWrite) {
    struct Case {
        const char* name;
        std::function<QByteArray(const QString&)> encode;
        TextEncoding encoding;
    };
    // The encoding is detected from the byte order mark, or from its absence. Saving must write
    // back the same encoding and mark, with the new key appended to its section.
    const Case cases[] = {
        {"UTF-8 without mark", [](const QString& t) { return t.toUtf8(); }, TextEncoding::Utf8},
        {"UTF-8 with mark", [](const QString& t) { return "\xEF\xBB\xBF" + t.toUtf8(); },
         TextEncoding::Utf8WithMark},
        {"UTF-16 LE", [](const QString& t) { return Utf16Bytes(t, false); }, TextEncoding::Utf16LE},
        {"UTF-16 BE", [](const QString& t) { return Utf16Bytes(t, true); }, TextEncoding::Utf16BE},
    };
    const QString value = QString::fromUtf8("Grüße €");
    for (const Case& c : cases) {
        WriteBytes(Path(), c.encode("[S]\r\nk=" + value + "\r\n"));
        IniDocument ini(Path());
        EXPECT_EQ(ini.Encoding(), c.encoding) << c.name;
        EXPECT_EQ(ini.ReadString("S", "k", {}), value) << c.name;
        ini.WriteString("S", "n", "neu");
        ini.UpdateFile();
        EXPECT_EQ(ReadBytes(Path()), c.encode("[S]\r\nk=" + value + "\r\nn=neu\r\n\r\n")) << c.name;
    }
}

// A folder value from a Latin-1 disk must still name that folder after a save, and a file
// from another program must lose no byte.
TEST_F(IniDocumentTest, BytesThatAreNotUtf8AreKeptExactlyBesideUtf8Text) {
    // The literal is split after "\xC3\x9F" because a following "e" would otherwise be read as
    // part of the hex escape. The file mixes a Latin-1 byte, bytes that are not UTF-8, and real
    // UTF-8. It must still count as UTF-8.
    const QByteArray bytes(
        "[S]\r\nfolder=/media/stick/caf\xE9/\r\nodd=\x81\x8D\xC3\xFF\r\n"
        "text=Gr\xC3\xBC\xC3\x9F"
        "e\r\n\r\n");
    WriteBytes(Path(), bytes);
    {
        IniDocument ini(Path());
        EXPECT_EQ(ini.Encoding(), TextEncoding::Utf8);
        EXPECT_EQ(ini.ReadString("S", "text", {}), QString::fromUtf8("Grüße"));
        // ReadString must keep undecodable bytes in a form EncodeFileName turns back into the same
        // bytes. Copying such a value to a new key must also keep them.
        EXPECT_EQ(EncodeFileName(ini.ReadString("S", "folder", {})), "/media/stick/caf\xE9/");
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadBytes(Path()), bytes);
    {
        IniDocument ini(Path());
        ini.WriteString("S", "greek", QString::fromUtf8("Ωμέγα"));
        ini.WriteString("S", "copy", ini.ReadString("S", "folder", {}));
        ini.UpdateFile();
    }
    IniDocument reread(Path());
    EXPECT_EQ(reread.ReadString("S", "greek", {}), QString::fromUtf8("Ωμέγα"));
    EXPECT_EQ(EncodeFileName(reread.ReadString("S", "copy", {})), "/media/stick/caf\xE9/");
    EXPECT_EQ(EncodeFileName(reread.ReadString("S", "odd", {})), "\x81\x8D\xC3\xFF");
}

TEST_F(IniDocumentTest, SectionsAndKeysCanBeListedAndRemoved) {
    IniDocument ini(Path());
    ini.WriteString("One", "a", "1");
    ini.WriteString("Two", "b", "2");
    // "one" matches the existing section "One" and adds its key there. The section is listed once,
    // under its first spelling.
    ini.WriteString("one", "c", "3");
    ini.WriteString("Three", "d", "4");
    EXPECT_EQ(ini.ReadSections(), QStringList({"One", "Two", "Three"}));
    EXPECT_EQ(ini.ReadSection("ONE"), QStringList({"a", "c"}));
    EXPECT_TRUE(ini.SectionExists("two"));
    EXPECT_TRUE(ini.ValueExists("one", "C"));

    ini.DeleteKey("One", "A");
    // Deleting a missing key or a key in a missing section is silently ignored.
    ini.DeleteKey("One", "missing");
    ini.DeleteKey("Missing", "a");
    ini.EraseSection("TWO");
    EXPECT_FALSE(ini.SectionExists("Two"));
    EXPECT_FALSE(ini.ValueExists("One", "a"));
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[One]\r\nc=3\r\n\r\n[Three]\r\nd=4\r\n\r\n"));
}

// The error names the file: a folder in its place fails only once reading has begun.
TEST_F(IniDocumentTest, UnreadableOrUnwritableFilesRaiseTheUsersError) {
    // A folder named like the file makes the constructor fail while reading. A missing parent
    // folder fails only at UpdateFile. Either error must quote the path.
    QDir(dir_.path()).mkdir("folder.ini");
    const struct {
        QString file;
        std::function<void(const QString&)> use;
    } cases[] = {
        {Path("folder.ini"), [](const QString& file) { IniDocument ini(file); }},
        {Path("missing-folder/motivkarussell.ini"),
         [](const QString& file) {
             IniDocument ini(file);
             ini.WriteString("S", "k", "v");
             ini.UpdateFile();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        try {
            c.use(c.file);
            ADD_FAILURE() << "succeeded";
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains("\"" + c.file + "\""))
                << error.what();
        }
    }
}

// Writing the file in place would lose every setting when the disk fills up half-way;
// a small file that fits the write buffer must not be replaced by an empty one either.
TEST_F(IniDocumentTest, FullDiskKeepsThePreviousFile) {
    const struct {
        const char* what;
        int keptSize;
        int addedSize;
        bool fillTheRest;
    } cases[] = {
        {"a change larger than the room left", 6000, 40000, false},
        {"a small change on a full disk", 100, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A small tmpfs holds the file; without the right to mount it the test is skipped. The
        // first case asks for more room than is left. The second fills the disk first so that even
        // a ten-byte change cannot be written.
        SmallDisk disk(Path("small"), 16);
        if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a tmpfs here";
        const QString path = Path("small/motivkarussell.ini");
        {
            IniDocument ini(path);
            ini.WriteString("S", "kept", QString(c.keptSize, u'a'));
            ini.UpdateFile();
        }
        if (c.fillTheRest) {
            QFile filler(Path("small/filler"));
            // Writes are unbuffered so each block reaches the file system, and the loop stops once
            // a write fails because the disk is full.
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            while (filler.write(QByteArray(1024, 'f')) > 0) {
            }
        }
        const QByteArray before = ReadBytes(path);
        IniDocument ini(path);
        ini.WriteString("S", "added", QString(c.addedSize, u'b'));
        EXPECT_THROW(ini.UpdateFile(), std::runtime_error);
        // The earlier file must be unchanged byte for byte. Once the filler is removed, only the
        // settings file may remain, so nothing written beside it may be left behind.
        EXPECT_EQ(ReadBytes(path), before);
        QFile::remove(Path("small/filler"));
        EXPECT_EQ(QDir(Path("small")).entryList(QDir::Files), QStringList{"motivkarussell.ini"});
    }
}

}  // namespace
