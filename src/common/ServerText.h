#pragma once

#include <QString>

#include <string>
#include <vector>

// Texts cross to the server and back in the process locale's 8-bit encoding, byte for byte, as
// they stand in the fields; nothing is re-encoded on the way.
std::string toServerBytes(const QString& text);
QString fromServerBytes(const std::string& bytes);

// The two credential lines every attach starts with: "user_name=" and "password=".
std::vector<std::string> credentialLines(const QString& login, const QString& password);
