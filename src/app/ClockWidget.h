#pragma once

#include "common/Clock.h"

#include <QFrame>

class QLabel;
class QTimer;

// The little clock beside the backup button: the time of day of the window's clock, refreshed
// by its own timer.
class ClockWidget : public QFrame {
    Q_OBJECT
public:
    explicit ClockWidget(const Clock& clock, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    const Clock& m_clock;
    QLabel* m_label;
    QTimer* m_timer;
};
