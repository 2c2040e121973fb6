#pragma once

#include "support/SettingsControls.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <functional>
#include <ostream>

// A settings file's content, and what the window holds once it has read it under the given
// locale, starting from its design values.
struct LoadCase {
    const char* name;
    QByteArray content;
    std::function<void(Controls&)> change; // applied to the design values
    bool failureMessage;
    const char* locale = "ru_RU.UTF-8";
    // The message is shown before the file's text reaches the log, and nothing of it loads.
    bool refusedWhole = false;
};

inline QDateTime dayZero(const QTime& time)
{
    return wallClock(QDate(1899, 12, 30), time);
}

inline const QString kLongPath =
    QStringLiteral("d:\\") + QString(400, u'x') + QStringLiteral("\\BASE.GDB");

inline void loadAll(Controls& c)
{
    c = {"srv", "db.gdb", wallClock(QDate(2010, 2, 1), QTime(3, 4, 5)),
        wallClock(QDate(2011, 12, 31), QTime(6, 7, 8)), false, true, "d:\\backup\\"};
}

inline const QByteArray kRussianFile =
    "srv\r\ndb.gdb\r\n01.02.2010 03:04:05\r\n31.12.2011 06:07:08\r\nALL\r\nd:\\backup\\\r\n";

// Exactly `size` bytes: the six lines, then lines the loading ignores.
inline QByteArray fileOfSize(qsizetype size)
{
    QByteArray file = kRussianFile;
    file += QByteArray(size - file.size() - 2, 'x') + "\r\n";
    return file;
}

inline const LoadCase kLoadCases[] = {
    {"CrLf",
        "srv\r\ndb.gdb\r\n01.02.2010 03:04:05\r\n31.12.2011 06:07:08\r\nALL\r\nd:\\backup\\\r\n",
        loadAll, false},
    {"LoneLf", "srv\ndb.gdb\n01.02.2010 03:04:05\n31.12.2011 06:07:08\nALL\nd:\\backup\\\n",
        loadAll, false},
    {"LoneCr", "srv\rdb.gdb\r01.02.2010 03:04:05\r31.12.2011 06:07:08\rALL\rd:\\backup\\", loadAll,
        false},
    {"LinesAfterTheSixthIgnored",
        "srv\r\ndb.gdb\r\n01.02.2010 03:04:05\r\n31.12.2011 "
        "06:07:08\r\nALL\r\nd:\\backup\\\r\nmore\r\n",
        loadAll, false},
    {"ModeIn", "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\ne:\\\r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = "b";
            c.folder = "e:\\";
        },
        false},
    {"ModeLowerCaseSelectsNone",
        "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nin\r\ne:\\\r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = "b";
            c.dailySelected = false;
            c.folder = "e:\\";
        },
        false},
    {"ModeWithTrailingBlankSelectsNone",
        "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN \r\ne:\\\r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = "b";
            c.dailySelected = false;
            c.folder = "e:\\";
        },
        false},
    {"FiveLinesWrittenWithoutMode",
        "a\r\nb\r\n23.04.2009 21:00:00\r\n23.04.2009 11:00:00\r\nc:\\\r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = "b";
            c.dailyTime = wallClock(QDate(2009, 4, 23), QTime(21, 0));
            c.interval = wallClock(QDate(2009, 4, 23), QTime(11, 0));
            c.dailySelected = false;
            c.folder.clear();
        },
        false},
    // The missing time lines do not read; the missing mode and folder lines read as empty, as
    // in a file of four lines.
    {"TwoLines", "a\r\nb\r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = "b";
            c.dailySelected = false;
            c.folder.clear();
        },
        true},
    // A line that does not read affects that line only.
    {"BadInterval", "a\r\nb\r\n01.02.2010 03:04:05\r\n12:00:00 XM\r\nALL\r\ne:\\\r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = "b";
            c.dailyTime = wallClock(QDate(2010, 2, 1), QTime(3, 4, 5));
            c.dailySelected = false;
            c.intervalSelected = true;
            c.folder = "e:\\";
        },
        true},
    {"BadDailyTime", "srv\r\ndb.gdb\r\nzwei Uhr\r\n31.12.2011 06:07:08\r\nALL\r\nd:\\backup\\\r\n",
        [](Controls& c) {
            const QDateTime designDaily = c.dailyTime;
            loadAll(c);
            c.dailyTime = designDaily;
        },
        true},
    {"EmptyFile", "",
        [](Controls& c) {
            c.server.clear();
            c.database.clear();
            c.dailySelected = false;
            c.folder.clear();
        },
        true},
    {"FourLines", "a\r\nb\r\n01.02.2010 03:04:05\r\n01.02.2010 06:07:08\r\n",
        [](Controls& c) {
            c = {"a", "b", wallClock(QDate(2010, 2, 1), QTime(3, 4, 5)),
                wallClock(QDate(2010, 2, 1), QTime(6, 7, 8)), false, false, ""};
        },
        false},
    {"DateAloneIsMidnight", "a\r\nb\r\n23.04.2009 22:00:00\r\n23.04.2009\r\nIN\r\nc:\\\r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = "b";
            c.interval = wallClock(QDate(2009, 4, 23), QTime(0, 0));
        },
        false},
    {"TimeAloneIsDayZero", "a\r\nb\r\n22:30:00\r\n01:00:00\r\nIN\r\nc:\\\r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = "b";
            c.dailyTime = dayZero(QTime(22, 30));
            c.interval = dayZero(QTime(1, 0));
        },
        false},
    {"LongPath",
        "a\r\n" + kLongPath.toUtf8()
            + "\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = kLongPath;
        },
        false},
    {"CyrillicTexts",
        u8"сервер\r\nд:\\базы\\БАЗА.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 "
        u8"12:00:00\r\nALL\r\nд:\\копии\\\r\n",
        [](Controls& c) {
            c.server = QStringLiteral("сервер");
            c.database = QStringLiteral("д:\\базы\\БАЗА.GDB");
            c.dailySelected = false;
            c.intervalSelected = true;
            c.folder = QStringLiteral("д:\\копии\\");
        },
        false},
    // Blanks are never part of a server's name; elsewhere they may be.
    {"ServerTrimmedOtherBlanksAndQuotesKept",
        " \ta \r\n\"b;c=d\" \r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\n  \r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = "\"b;c=d\" ";
            c.folder = "  ";
        },
        false},
    // As a person writes them: blanks around, one-digit day, month and hour, no seconds.
    {"HandWrittenTimes",
        "srv\r\ndb.gdb\r\n  1.2.2010 3:04:05 \r\n31.12.2011 6:07\r\nALL\r\nd:\\backup\\\r\n",
        [](Controls& c) {
            loadAll(c);
            c.interval = wallClock(QDate(2011, 12, 31), QTime(6, 7));
        },
        false},
    {"HandWrittenTimeAlone", "a\r\nb\r\n22:00\r\n\t1:30:00\r\nIN\r\nc:\\\r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = "b";
            c.dailyTime = dayZero(QTime(22, 0));
            c.interval = dayZero(QTime(1, 30));
        },
        false},
    // A file written under another locale: the forms the program writes elsewhere still read.
    {"RussianFileReadUnderC", kRussianFile, loadAll, false, "C"},
    {"RussianFileReadUnderEnUs", kRussianFile, loadAll, false, "en_US.UTF-8"},
    {"CFileReadUnderRussian",
        "srv\r\ndb.gdb\r\n2010-02-01 03:04:05\r\n2011-12-31 06:07:08\r\nALL\r\nd:\\backup\\\r\n",
        loadAll, false},
    {"TimeAloneReadUnderEnUs", "a\r\nb\r\n22:00:00\r\n12:00:00\r\nIN\r\nc:\\\r\n",
        [](Controls& c) {
            c.server = "a";
            c.database = "b";
            c.dailyTime = dayZero(QTime(22, 0));
            c.interval = dayZero(QTime(12, 0));
        },
        false, "en_US.UTF-8"},
    // The American form of either release of Qt's locale data, read where it is not the locale's.
    {"AmericanFileReadUnderRussian",
        "srv\r\ndb.gdb\r\n2/1/2010 3:04:05 AM\r\n12/31/2011 6:07:08 AM\r\nALL\r\nd:\\backup\\\r\n",
        loadAll, false},
    {"NewerAmericanFileReadUnderC",
        "srv\r\ndb.gdb\r\n2/1/2010 3:04:05\u202fAM\r\n12/31/2011 "
        "6:07:08\u202fAM\r\nALL\r\nd:\\backup\\\r\n",
        loadAll, false, "C"},
    // A line in another 8-bit encoding (cp1251 here) does not read, and its control keeps its
    // value rather than taking U+FFFD in place of the letters; the other lines load.
    {"DatabaseLineInCp1251",
        "srv\r\nd:\\\xe1\xe0\xe7\xfb\\db.gdb\r\n01.02.2010 03:04:05\r\n31.12.2011 "
        "06:07:08\r\nALL\r\nd:\\backup\\\r\n",
        [](Controls& c) {
            const QString designDatabase = c.database;
            loadAll(c);
            c.database = designDatabase;
        },
        true},
    {"ModeAndFolderLinesInCp1251",
        "srv\r\ndb.gdb\r\n01.02.2010 03:04:05\r\n31.12.2011 "
        "06:07:08\r\n\xc2\xd1\xc5\r\nd:\\\xea\xee\xef\xe8\xe8\\\r\n",
        [](Controls& c) {
            const Controls design = c;
            loadAll(c);
            c.dailySelected = design.dailySelected;
            c.intervalSelected = design.intervalSelected;
            c.folder = design.folder;
        },
        true},
    // UTF-16, with its byte-order mark or without: no line of it is a setting.
    {"Utf16WithMark",
        QByteArray("\xff\xfe"
                   "s\0r\0v\0\r\0\n\0",
            12),
        [](Controls&) {}, true, "ru_RU.UTF-8", true},
    {"Utf16WithoutMark", QByteArray("s\0r\0v\0\r\0\n\0d\0b\0", 14), [](Controls&) {}, true,
        "ru_RU.UTF-8", true},
    {"AmericanFileReadUnderEnUs",
        "srv\r\ndb.gdb\r\n2/1/2010 3:04:05 AM\r\n12/31/2011 6:07:08 AM\r\nALL\r\nd:\\backup\\\r\n",
        loadAll, false, "en_US.UTF-8"},
    {"OneMiB", fileOfSize(1024 * 1024), loadAll, false},
    // No settings file is that large; nothing of it is loaded.
    {"LargerThanOneMiB", fileOfSize(1024 * 1024 + 1), [](Controls&) {}, true, "ru_RU.UTF-8", true},
};

inline void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}
