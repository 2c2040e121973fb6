#include "common/DatabasePath.h"

QString serverDatabasePath(const QString& databaseField)
{
    return QLatin1Char('/') + databaseField;
}

QString databaseConnectionString(const QString& serverName, const QString& databaseField)
{
    return serverName + QLatin1Char(':') + serverDatabasePath(databaseField);
}
