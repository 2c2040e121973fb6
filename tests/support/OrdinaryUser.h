#pragma once

#include <QFile>
#include <QString>

#include <pwd.h>
#include <unistd.h>

// The program as an ordinary user runs it, for whom file permissions hold: root reads and
// writes any file, so a test run as root takes on the effective user and group "nobody" while
// this lives. Files made before stay root's. A test run by an ordinary user stays that user.
class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (geteuid() != 0)
            return;
        const passwd* nobody = getpwnam("nobody");
        m_switched =
            nobody != nullptr && setegid(nobody->pw_gid) == 0 && seteuid(nobody->pw_uid) == 0;
    }
    ~OrdinaryUser()
    {
        if (m_switched) {
            [[maybe_unused]] const int user = seteuid(0);
            [[maybe_unused]] const int group = setegid(0);
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // Whether permissions bind this process now.
    bool bound() const { return m_switched || geteuid() != 0; }

    // Makes a file root made the ordinary user's own, as a file the user wrote earlier is;
    // a file of an ordinary user's test run is its own already. False when that fails.
    static bool handOver(const QString& path)
    {
        if (geteuid() != 0)
            return true;
        const passwd* nobody = getpwnam("nobody");
        return nobody != nullptr
            && chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
    }

private:
    bool m_switched = false;
};
