/*
 * Plays the user for the index switch: each question or message goes into a journal owned by the
 * caller, and questions take their answers from a queue. When a connection writes to the same
 * journal, boxes and server calls appear in one common order.
 */
#pragma once

#include "RecordedSteps.h"

#include "support/ExpectedTexts.h"

#include "indexes/IndexView.h"

#include <gtest/gtest.h>

#include <deque>

// The steps the view records for the switch's questions and boxes.
inline const std::string kAskOff = "ask " + kAskIndexesOff.toStdString();
inline const std::string kAskOn = "ask " + kAskIndexesOn.toStdString();
inline const std::string kSwitchedOff = "message " + kIndexesOff.toStdString();
inline const std::string kSwitchedOn = "message " + kIndexesOn.toStdString();
inline const std::string kQueryFailed = "message " + kIndexQueryFailed.toStdString();

// The user's answers to the questions in the order they come.
class ScriptedIndexView : public IndexView {
public:
    ScriptedIndexView(RecordedSteps& journal, std::deque<bool> answers)
        : m_journal(journal)
        , m_answers(std::move(answers))
    {
    }

    bool askWarning(const QString& text) override
    {
        // Recorded before the answer is looked up, so an unscripted question shows in the journal
        // too.
        m_journal.push_back("ask " + text.toStdString());
        if (m_answers.empty()) {
            // Marks the test as failed without stopping it; the false returned then counts as
            // Cancel.
            ADD_FAILURE() << "unscripted question: " << text.toStdString();
            return false;
        }
        const bool ok = m_answers.front();
        m_answers.pop_front();
        return ok;
    }
    void message(const QString& text) override
    {
        m_journal.push_back("message " + text.toStdString());
    }

private:
    // Held by reference, so the journal must outlive the view.
    RecordedSteps& m_journal;
    std::deque<bool> m_answers;
};
