/*
 * Converts through Qt's local 8-bit encoding both ways, passing the size along, so a zero byte
 * inside the text does not cut it short.
 */
#include "common/ServerText.h"

std::string toServerBytes(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

QString fromServerBytes(const std::string& bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::vector<std::string> credentialLines(const QString& login, const QString& password)
{
    return {toServerBytes(QStringLiteral("user_name=") + login),
        toServerBytes(QStringLiteral("password=") + password)};
}
