#pragma once

#include "app/Dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Answers the window's boxes and file dialogs from a script and records every one of them,
// so no test waits on a person. A question without a scripted answer is answered Cancel.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Confirm, Error, OpenFile, SaveFile };
    struct Shown {
        Kind kind;
        QString text; // the box's text, or the dialog's filter
        bool okDefault = false;
        QString initialFile;
    };

    std::deque<bool> confirmAnswers;
    std::deque<std::optional<QString>> fileAnswers;
    // Runs while a box or dialog is "open", as a real one would run its own message loop.
    std::function<void(const Shown&)> whileOpen;

    std::vector<Shown> shown;

    void message(QWidget*, const QString& text) override
    {
        show({Kind::Message, text, false, QString()});
    }

    bool confirmWarning(QWidget*, const QString& text, bool okDefault) override
    {
        show({Kind::Confirm, text, okDefault, QString()});
        if (confirmAnswers.empty())
            return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }

    void error(QWidget*, const QString& text) override
    {
        show({Kind::Error, text, false, QString()});
    }

    std::optional<QString> openFile(
        QWidget*, const QString& filter, const QString& initial) override
    {
        return file({Kind::OpenFile, filter, false, initial});
    }

    std::optional<QString> saveFile(
        QWidget*, const QString& filter, const QString& initial) override
    {
        return file({Kind::SaveFile, filter, false, initial});
    }

    QStringList texts(Kind kind) const
    {
        QStringList result;
        for (const Shown& s : shown)
            if (s.kind == kind)
                result << s.text;
        return result;
    }

private:
    void show(const Shown& s)
    {
        shown.push_back(s);
        if (whileOpen)
            whileOpen(s);
    }

    std::optional<QString> file(const Shown& s)
    {
        show(s);
        if (fileAnswers.empty())
            return std::nullopt;
        // Swapped out, not copied: gcc 12 takes the copy of an optional for a read of memory
        // never written (-Wmaybe-uninitialized).
        std::optional<QString> answer;
        answer.swap(fileAnswers.front());
        fileAnswers.pop_front();
        return answer;
    }
};
