#pragma once

#include "restore/RestoreRun.h"
#include "restore/RestoreView.h"

#include <QStringList>

#include <functional>

// The window's fields as a restore run is given them, before the paths are filled in.
inline RestoreInput scriptedRestoreFields()
{
    return {QString(), QString(), QStringLiteral("SYSDBA"), QStringLiteral("secret")};
}

// The window as a restore run sees it: one answer for the warning box, and a journal of every
// call in order (shared with a fake service, so the order across both shows).
class ScriptedRestoreView : public RestoreView {
public:
    explicit ScriptedRestoreView(QStringList& journal)
        : m_journal(journal)
    {
    }

    bool confirmAnswer = true;
    // Runs inside each processEvents(), as a handler of the window would.
    std::function<void()> onProcessEvents;

    QStringList log;
    bool restoreEnabled = true;
    int busyDepth = 0;

    void message(const QString& text) override { m_journal << QStringLiteral("message: ") + text; }
    bool confirmWarning(const QString& text) override
    {
        m_journal << QStringLiteral("warning: ") + text;
        return confirmAnswer;
    }
    void setRestoreEnabled(bool enabled) override
    {
        m_journal << (enabled ? QStringLiteral("enable") : QStringLiteral("disable"));
        restoreEnabled = enabled;
    }
    void appendLog(const QString& line) override
    {
        m_journal << QStringLiteral("log: ") + line;
        log << line;
    }
    void beginBusy() override
    {
        m_journal << QStringLiteral("busy on");
        ++busyDepth;
    }
    void endBusy() override
    {
        m_journal << QStringLiteral("busy off");
        --busyDepth;
    }
    void processEvents() override
    {
        m_journal << QStringLiteral("events");
        if (onProcessEvents)
            onProcessEvents();
    }

    // Only the messages and the warning, in order.
    QStringList boxes() const
    {
        QStringList shown;
        for (const QString& entry : m_journal) {
            if (entry.startsWith(QStringLiteral("message: "))
                || entry.startsWith(QStringLiteral("warning: ")))
                shown << entry;
        }
        return shown;
    }

private:
    QStringList& m_journal;
};
