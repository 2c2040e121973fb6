#pragma once

// Something that shows the hourglass while an operation runs.
class BusyIndicator {
public:
    virtual ~BusyIndicator() = default;
    // Saves the screen cursor and shows the hourglass / puts the saved cursor back.
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
};

// Shows the busy cursor for as long as it lives, so every way out of a run ends it.
class BusyCursor {
public:
    explicit BusyCursor(BusyIndicator& indicator)
        : m_indicator(indicator)
    {
        m_indicator.beginBusy();
    }
    ~BusyCursor() { m_indicator.endBusy(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    BusyIndicator& m_indicator;
};
