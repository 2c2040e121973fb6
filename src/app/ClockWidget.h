#pragma once

#include <QFrame>

class QLabel;
class QTimer;

// The little clock beside the backup button: the time of day, refreshed by its own timer.
class ClockWidget : public QFrame {
    Q_OBJECT
public:
    explicit ClockWidget(QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QLabel* m_label;
    QTimer* m_timer;
};
