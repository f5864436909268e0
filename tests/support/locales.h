#pragma once
// The locales the pages' round trips run under: the C locale of a machine without
// Russian, and the Russian one the texts are written for. A scope switches the
// default locale and puts the previous one back.
#include <QLocale>

#include <string>
#include <vector>

namespace luva::test {

inline std::vector<QLocale> pageLocales()
{
    return {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)};
}

class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved_); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale saved_;
};

inline std::string localeName(const QLocale& locale) { return locale.name().toStdString(); }

} // namespace luva::test
