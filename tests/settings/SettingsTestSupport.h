#pragma once

#include "support/ScopedVariable.h"
#include "support/SettingsControls.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

// Lowers a soft resource limit of the process for the life of the object. Limits bind root
// as well, which file permissions do not.
class ScopedLimit {
public:
    ScopedLimit(int resource, rlim_t soft)
        : m_resource(resource)
    {
        getrlimit(m_resource, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = soft;
        setrlimit(m_resource, &lowered);
    }
    ~ScopedLimit() { setrlimit(m_resource, &m_old); }
    ScopedLimit(const ScopedLimit&) = delete;
    ScopedLimit& operator=(const ScopedLimit&) = delete;

private:
    int m_resource;
    rlimit m_old{};
};

// A full disk, as far as this process can tell: files cannot grow beyond `bytes`. The signal
// the kernel sends then is ignored, so the write fails with an error instead.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
        : m_oldHandler(std::signal(SIGXFSZ, SIG_IGN))
        , m_limit(RLIMIT_FSIZE, bytes)
    {
    }
    ~ScopedFileSizeLimit() { std::signal(SIGXFSZ, m_oldHandler); }

private:
    void (*m_oldHandler)(int);
    ScopedLimit m_limit;
};

// No file can be opened while the object lives: every descriptor the process may have is taken.
class ScopedNoFreeDescriptor {
public:
    ScopedNoFreeDescriptor()
        : m_limit(RLIMIT_NOFILE, lowestFreeDescriptor())
    {
    }

private:
    static rlim_t lowestFreeDescriptor();
    ScopedLimit m_limit;
};

inline rlim_t ScopedNoFreeDescriptor::lowestFreeDescriptor()
{
    QFile probe(QStringLiteral("/dev/null"));
    probe.open(QIODevice::ReadOnly);
    return rlim_t(probe.handle());
}

// A settings file of the test's own in a folder of its own, read and written in Russian regional
// settings, and the settings of the window's design.
template <typename Base = ::testing::Test> class SettingsFileTest : public Base {
protected:
    ScopedVariable locale{"LC_ALL", "ru_RU.UTF-8"};
    QTemporaryDir dir;
    QString path = settingsFilePath(dir.path());
    Settings settings = settingsOf(designControls());
};
