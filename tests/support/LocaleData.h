#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// Qt 6.4 (Debian 12) and Qt 6.8 (Debian 13) carry locale data of different CLDR releases. The
// newer puts a narrow no-break space (U+202F) where the older has a blank, e.g. before AM and
// PM, and writes the AM/PM field as "Ap" where the older has "AP". Tables of texts give the
// form of each; these say which one this build's Qt has.
enum class LocaleData { Older, Newer };

inline LocaleData thisQtsLocaleData()
{
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QString americanTime = american.toString(QTime(21, 5), QLocale::LongFormat);
    return americanTime.contains(QChar(0x202F)) ? LocaleData::Newer : LocaleData::Older;
}

// A value as each locale data set gives it.
template <typename T> struct ByLocaleData {
    T older;
    T newer;

    const T& ofThisQt() const { return thisQtsLocaleData() == LocaleData::Newer ? newer : older; }
};
