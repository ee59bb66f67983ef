#pragma once

#include <QLocale>
#include <QStringView>
#include <string>

// Lists and collations take the user's locale when they are made; each test picks one.
class LocaleScope {
  public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved_); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

  private:
    QLocale saved_;
};

// A text for failure messages: ASCII as it is, every other code unit as <hex>, so that
// lone surrogates and accents stay apart.
inline std::string Readable(QStringView text) {
    std::string out;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            out += '<' + QString::number(unit, 16).toStdString() + '>';
        }
    }
    return out;
}
