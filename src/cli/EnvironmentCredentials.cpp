/*
 * Reads the login and password from the environment; an unset variable reads as an empty string,
 * so unset and empty both take the built-in default.
 */
#include "cli/EnvironmentCredentials.h"

#include "common/DefaultLogin.h"
#include "common/DefaultPassword.h"

Credentials credentialsFromEnvironment(const QProcessEnvironment& environment)
{
    const auto valueOr = [&environment](const char* name, const char* fallback) {
        const QString value = environment.value(QLatin1String(name));
        return value.isEmpty() ? QString::fromLocal8Bit(fallback) : value;
    };
    return {valueOr("ISC_USER", kDefaultLogin), valueOr("ISC_PASSWORD", kDefaultPassword)};
}
