// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "settings/TextFile.h"

// The in-memory copy of one INI file. It reads the whole file when created, is read and
// changed only in memory, and writes the whole file back only in UpdateFile.
//
// Sections and keys are found without regard to letter case and keep their order;
// writing an existing key replaces its line in place with the key spelled as given.
// Floats and date-times use the decimal separator of the default QLocale (the user's
// locale unless QLocale::setDefault changed it).
class IniDocument {
  public:
    // A missing file gives an empty document; an existing file that cannot be read
    // throws std::runtime_error.
    explicit IniDocument(const QString& filePath);

    const QString& FilePath() const { return filePath_; }
    // The encoding the file was read in and will be written in (Utf8 for a new file).
    TextEncoding Encoding() const { return encoding_; }

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    void WriteString(const QString& section, const QString& key, const QString& value);

    // Decimal, "$" hexadecimal, or "0x" hexadecimal when longer than two characters.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& key, int value);

    // True for any integer other than 0; written as "1" or "0".
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& key, bool value);

    double ReadFloat(const QString& section, const QString& key, double defaultValue) const;
    void WriteFloat(const QString& section, const QString& key, double value);

    // Days since 30 December 1899 in local time, the time of day as the fraction.
    QDateTime ReadDateTime(const QString& section, const QString& key,
                           const QDateTime& defaultValue) const;
    void WriteDateTime(const QString& section, const QString& key, const QDateTime& value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // The section's keys in file order (lines without "=" have none).
    QStringList ReadSection(const QString& section) const;
    QStringList ReadSections() const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the whole file, replacing it atomically, in the encoding it was read in.
    // Throws std::runtime_error when the file cannot be written; the old file stays.
    void UpdateFile();

    // The value forms, for callers and tests that need them without a document.
    static std::optional<int> ParseInteger(const QString& text);
    static QString FormatFloat(double value, const QLocale& locale = QLocale());
    static std::optional<double> ParseFloat(const QString& text, const QLocale& locale = QLocale());
    static double DateTimeToDays(const QDateTime& value);
    static QDateTime DaysToDateTime(double days);

  private:
    struct Line {
        QString key;
        QString value;
        bool hasSeparator = true;  // false: a stored line without "=", kept as it was
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    void Parse(const QStringList& lines);
    // The file's lines: each section's header and lines, then one empty line.
    QStringList Lines() const;
    static bool NameIs(const QString& name, const QString& wanted);
    static bool KeyIs(const Line& line, const QString& key);
    const Section* FindSection(const QString& name) const;
    Section& SectionForWriting(const QString& name);
    std::optional<QString> ReadValue(const QString& section, const QString& key) const;

    QString filePath_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    std::vector<Section> sections_;
};
