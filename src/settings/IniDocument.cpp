// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "scan/FileAccess.h"

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;
// 1 January 0001 and 31 December 9999, the range a stored date-time may take.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958466.0;

const QDate& DayZero() {
    static const QDate day(1899, 12, 30);
    return day;
}

// Blanks and control characters, as the file's readers have always trimmed them.
QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ') ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ') --last;
    return (first == 0 && last == text.size()) ? text : text.sliced(first, last - first);
}

// A line break inside a value would start a new line of the file on the next read.
QString OneLine(QString text) {
    for (QChar& ch : text) {
        if (ch == u'\r' || ch == u'\n') ch = u' ';
    }
    return text;
}

int DigitValue(QChar ch) {
    const char16_t unit = ch.unicode();
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    return -1;
}

// Fails once the value is too large for any 32-bit reading.
std::optional<quint64> ParseDigits(QStringView digits, int base) {
    if (digits.isEmpty()) return std::nullopt;
    quint64 value = 0;
    for (const QChar ch : digits) {
        const int digit = DigitValue(ch);
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return value;
}

// Hexadecimal takes the 32 bits as they stand, so "$FFFFFFFF" is -1.
std::optional<int> HexToInt(QStringView digits, bool negative) {
    const std::optional<quint64> value = ParseDigits(digits, 16);
    if (!value) return std::nullopt;
    const auto bits = static_cast<quint32>(*value);
    return static_cast<qint32>(negative ? 0u - bits : bits);
}

// The number in the form std::from_chars reads, "." as separator: a sign, digits with at
// most one separator (one digit at least), an optional exponent, and nothing else.
std::optional<std::string> PlainNumber(QStringView text, QChar separator) {
    std::string plain;
    qsizetype i = 0;
    const auto at = [&](auto... chars) { return i < text.size() && ((text[i] == chars) || ...); };
    const auto digits = [&] {
        const std::size_t before = plain.size();
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') plain += text[i++].toLatin1();
        return plain.size() - before;
    };
    if (at(u'-')) plain += '-';
    if (at(u'+', u'-')) ++i;
    std::size_t mantissaDigits = digits();
    if (at(separator)) {
        plain += '.';
        ++i;
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (at(u'e', u'E')) {
        plain += 'e';
        ++i;
        if (at(u'+', u'-')) plain += text[i++].toLatin1();
        if (digits() == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    return plain;
}

std::optional<double> ParseFloatWith(QStringView text, QChar separator) {
    const std::optional<std::string> plain = PlainNumber(text, separator);
    if (!plain) return std::nullopt;
    double value = 0;
    const char* const end = plain->data() + plain->size();
    const auto [stop, error] = std::from_chars(plain->data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

IniDocument::IniDocument(const QString& filePath) : filePath_(filePath) {
    if (!PathExists(filePath)) return;
    QStringList lines;
    const LineSink intoLines{[&lines] { lines.clear(); },
                             [&lines](QString&& line) { lines.append(std::move(line)); }};
    encoding_ = ReadFileLines(filePath, false, intoLines);
    Parse(lines);
}

void IniDocument::Parse(const QStringList& lines) {
    Section* current = nullptr;
    for (const QString& rawLine : lines) {
        const QString line = TrimBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']')) {
            current = &SectionForWriting(TrimBlanks(line.sliced(1, line.size() - 2)));
            continue;
        }
        if (current == nullptr) continue;  // nothing before the first section is kept
        const qsizetype separator = line.indexOf(u'=');
        if (separator < 0) {
            current->lines.push_back({line, QString(), false});
        } else {
            current->lines.push_back(
                {TrimBlanks(line.left(separator)), TrimBlanks(line.sliced(separator + 1)), true});
        }
    }
}

bool IniDocument::NameIs(const QString& name, const QString& wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

bool IniDocument::KeyIs(const Line& line, const QString& key) {
    return line.hasSeparator && NameIs(line.key, key);
}

const IniDocument::Section* IniDocument::FindSection(const QString& name) const {
    const auto found =
        std::find_if(sections_.begin(), sections_.end(),
                     [&](const Section& section) { return NameIs(section.name, name); });
    return found != sections_.end() ? &*found : nullptr;
}

IniDocument::Section& IniDocument::SectionForWriting(const QString& name) {
    if (const Section* found = FindSection(name)) return sections_[found - sections_.data()];
    sections_.push_back({OneLine(name), {}});
    return sections_.back();
}

std::optional<QString> IniDocument::ReadValue(const QString& section, const QString& key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) return std::nullopt;
    const auto line = std::find_if(found->lines.begin(), found->lines.end(),
                                   [&](const Line& candidate) { return KeyIs(candidate, key); });
    if (line == found->lines.end()) return std::nullopt;
    return line->value;
}

QString IniDocument::ReadString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    return ReadValue(section, key).value_or(defaultValue);
}

void IniDocument::WriteString(const QString& section, const QString& key, const QString& value) {
    std::vector<Line>& lines = SectionForWriting(section).lines;
    Line line{OneLine(key), OneLine(value), true};
    const auto existing = std::find_if(
        lines.begin(), lines.end(), [&](const Line& candidate) { return KeyIs(candidate, key); });
    if (existing != lines.end()) {
        *existing = std::move(line);
    } else {
        lines.push_back(std::move(line));
    }
}

int IniDocument::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const std::optional<QString> value = ReadValue(section, key);
    return value ? ParseInteger(*value).value_or(defaultValue) : defaultValue;
}

void IniDocument::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

bool IniDocument::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    const std::optional<QString> value = ReadValue(section, key);
    if (!value) return defaultValue;
    const std::optional<int> number = ParseInteger(*value);
    return number ? *number != 0 : defaultValue;
}

void IniDocument::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double IniDocument::ReadFloat(const QString& section, const QString& key,
                              double defaultValue) const {
    const std::optional<QString> value = ReadValue(section, key);
    return value ? ParseFloat(*value).value_or(defaultValue) : defaultValue;
}

void IniDocument::WriteFloat(const QString& section, const QString& key, double value) {
    WriteString(section, key, FormatFloat(value));
}

QDateTime IniDocument::ReadDateTime(const QString& section, const QString& key,
                                    const QDateTime& defaultValue) const {
    const std::optional<QString> value = ReadValue(section, key);
    if (!value) return defaultValue;
    const std::optional<double> days = ParseFloat(*value);
    if (!days) return defaultValue;
    const QDateTime result = DaysToDateTime(*days);
    return result.isValid() ? result : defaultValue;
}

void IniDocument::WriteDateTime(const QString& section, const QString& key,
                                const QDateTime& value) {
    WriteFloat(section, key, DateTimeToDays(value));
}

bool IniDocument::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

bool IniDocument::ValueExists(const QString& section, const QString& key) const {
    return ReadValue(section, key).has_value();
}

QStringList IniDocument::ReadSection(const QString& section) const {
    QStringList keys;
    if (const Section* found = FindSection(section)) {
        for (const Line& line : found->lines) {
            if (line.hasSeparator) keys.append(line.key);
        }
    }
    return keys;
}

QStringList IniDocument::ReadSections() const {
    QStringList names;
    for (const Section& section : sections_) names.append(section.name);
    return names;
}

void IniDocument::EraseSection(const QString& section) {
    std::erase_if(sections_,
                  [&](const Section& candidate) { return NameIs(candidate.name, section); });
}

void IniDocument::DeleteKey(const QString& section, const QString& key) {
    for (Section& candidate : sections_) {
        if (!NameIs(candidate.name, section)) continue;
        const auto line = std::find_if(candidate.lines.begin(), candidate.lines.end(),
                                       [&](const Line& line) { return KeyIs(line, key); });
        if (line != candidate.lines.end()) candidate.lines.erase(line);
        return;
    }
}

QStringList IniDocument::Lines() const {
    QStringList lines;
    for (const Section& section : sections_) {
        lines.append(u'[' + section.name + u']');
        for (const Line& line : section.lines) {
            lines.append(line.hasSeparator ? line.key + u'=' + line.value : line.key);
        }
        lines.append(QString());
    }
    return lines;
}

void IniDocument::UpdateFile() {
    encoding_ = ReplaceFileLines(filePath_, Lines(), encoding_);
}

std::optional<int> IniDocument::ParseInteger(const QString& text) {
    const QString value = TrimBlanks(text);
    QStringView rest(value);
    if (rest.size() > 2 && rest.startsWith(u"0x", Qt::CaseInsensitive)) {
        return HexToInt(rest.sliced(2), false);
    }
    const bool negative = rest.startsWith(u'-');
    if (negative || rest.startsWith(u'+')) rest = rest.sliced(1);
    if (rest.startsWith(u'$')) return HexToInt(rest.sliced(1), negative);
    const std::optional<quint64> magnitude = ParseDigits(rest, 10);
    if (!magnitude) return std::nullopt;
    const qint64 signedValue =
        negative ? -static_cast<qint64>(*magnitude) : static_cast<qint64>(*magnitude);
    if (signedValue < std::numeric_limits<int>::min() ||
        signedValue > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(signedValue);
}

// Fixed notation up to 15 digits before the separator and down to 0.00001, scientific
// beyond; at most 15 significant digits, trailing zeros dropped ("2,5", "1E20", "1E-6").
QString IniDocument::FormatFloat(double value, const QLocale& locale) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0) return QStringLiteral("0");

    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    // buffer: d.dddddddddddddde[+-]x
    QString digits = QString::fromLatin1(buffer, 1) + QString::fromLatin1(buffer + 2, 14);
    const int exponent = std::atoi(buffer + 17);
    while (digits.endsWith(u'0')) digits.chop(1);

    const QString separator = locale.decimalPoint();
    QString text = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= 15 || exponent < -5) {
        text += digits.left(1);
        if (digits.size() > 1) text += separator + digits.sliced(1);
        text += u'E' + QString::number(exponent);
    } else if (exponent >= 0) {
        const QString whole = digits.left(exponent + 1).leftJustified(exponent + 1, u'0');
        text += whole;
        if (digits.size() > exponent + 1) text += separator + digits.sliced(exponent + 1);
    } else {
        text += u'0' + separator + QString(-exponent - 1, u'0') + digits;
    }
    return text;
}

// The locale's separator first. A value stored under a locale with the other of "." and
// "," is still understood rather than silently replaced by the default; group
// separators are never accepted, so "2,5" cannot turn into 25.
std::optional<double> IniDocument::ParseFloat(const QString& text, const QLocale& locale) {
    const QString value = TrimBlanks(text);
    const QString localSeparator = locale.decimalPoint();
    const QChar separator = localSeparator.size() == 1 ? localSeparator.front() : QChar(u'.');
    for (const QChar candidate : {separator, QChar(u'.'), QChar(u',')}) {
        if (std::optional<double> number = ParseFloatWith(value, candidate)) return number;
    }
    return std::nullopt;
}

double IniDocument::DateTimeToDays(const QDateTime& value) {
    if (!value.isValid()) return 0;
    const double days = static_cast<double>(DayZero().daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
    // Before day zero the fraction still counts forward from midnight.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime IniDocument::DaysToDateTime(double days) {
    if (!std::isfinite(days) || days < kFirstDay || days >= kLastDay) return QDateTime();
    double whole = std::trunc(days);
    qint64 milliseconds = std::llround(std::fabs(days - whole) * kMillisecondsPerDay);
    if (milliseconds >= static_cast<qint64>(kMillisecondsPerDay)) {
        whole += 1;
        milliseconds = 0;
    }
    return QDateTime(DayZero().addDays(static_cast<qint64>(whole)),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(milliseconds)));
}
