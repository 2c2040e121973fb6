#pragma once

#include <QByteArray>
#include <QString>

// The texts the user is shown, written out once for every test and benchmark that checks them.
// They are kept apart from the program's own copies on purpose: a text changed by mistake in the
// program then fails here instead of changing with it.

// The backup run's log lines, each after its time stamp.
inline const QString kBackupBegins =
    QStringLiteral(" ==================== Backup begins ====================");
inline const QString kBackupEnds =
    QStringLiteral(" =================== Backup ends =======================");
inline const QString kBackupSaved = QStringLiteral(" фаил сохранен на ");
inline const QString kBackupStartFailed = QStringLiteral(" ошибка бакапа!!!");
inline const QString kBackupNoFolder =
    QStringLiteral(" не указана папка для бакапа, бакап не начат");

// The restore run's log lines and boxes.
inline const QString kRestoreBegins =
    QStringLiteral("==================== Restore begins ====================");
inline const QString kRestoreEnds =
    QStringLiteral("=================== Restore ends =======================");
inline const QString kRestoreStartFailed = QStringLiteral("ошибка востановления!!!");
inline const QString kRestoreWarning =
    QStringLiteral("Это опасная операция. Вы должны быть уверены что Бакап не битый ?");
inline const QString kNoRestoreSource = QStringLiteral("Укажите источник");
inline const QString kNoRestoreTarget = QStringLiteral("Укажите фаил БД куда востанавливать");
inline const QString kMissingRestoreSource = QStringLiteral("Нет файла источника");
inline const QString kExistingRestoreTarget =
    QStringLiteral("Фаил базы уже существует\rнужно указать новый фаил");
inline const QString kBrokenRestoreSource =
    QStringLiteral("Фаил бекапа неполный или битый\rвостанавливать из него нельзя");
inline const QString kNoRestoredDatabase =
    QStringLiteral("БД не востановлена\rфаил базы не создан");

// The box that tells what a restore is about to do; its line ends are CR LF, then a lone CR.
inline QString restoreSummary(const QString& source, const QString& target)
{
    return QStringLiteral("Сохранить в ") + target + QStringLiteral("\r\n\r из бекапа ") + source
        + QStringLiteral("\r\n");
}

// The index switch's questions and boxes.
inline const QString kAskIndexesOff = QStringLiteral("Деактивировать Индексы ?");
inline const QString kAskIndexesOn = QStringLiteral("Активировать Индексы ?");
inline const QString kIndexesOff = QStringLiteral("Индексы отключены ");
inline const QString kIndexesOn = QStringLiteral("Индексы включены ");
inline const QString kIndexQueryFailed = QStringLiteral("ошибка запроса индексов ");

// The settings file: the message of a line that does not read, the starts of the boxes of a
// file that cannot be opened or written, and the file the window's design values make.
inline const QString kSettingsReadFailure =
    QStringLiteral("Ошибка чтения настроек , после закрытия настройки пересохранятся");
inline const QString kCannotOpenSettings = QStringLiteral("Не удаётся открыть файл");
inline const QString kCannotWriteSettings = QStringLiteral("Не удаётся создать файл");
inline const QByteArray kDesignSettingsFile =
    "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n";
