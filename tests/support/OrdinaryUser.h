#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <pwd.h>
#include <stdexcept>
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

    // The same for a folder and all in it.
    static bool handOverTree(const QString& path)
    {
        bool handed = handOver(path);
        for (QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                 QDirIterator::Subdirectories);
             it.hasNext();)
            handed = handOver(it.next()) && handed;
        return handed;
    }

    // What starts another program as the ordinary user: for a test run as root, setpriv with its
    // arguments up to "--", the program's path and arguments to follow; nothing for an ordinary
    // user's run, which starts it as itself. Throws std::runtime_error for root on a system
    // without the user nobody.
    static QStringList startsAsOrdinaryUser()
    {
        if (geteuid() != 0)
            return {};
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr)
            throw std::runtime_error("this system has no user nobody to run the program as");
        return {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
            QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
            QStringLiteral("--")};
    }

private:
    bool m_switched = false;
};
