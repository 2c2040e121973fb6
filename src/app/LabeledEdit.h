#pragma once

#include <QLineEdit>

class QLabel;

// An edit field whose caption sits to its left, outside the field, and follows it when moved.
class LabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    LabeledEdit(const QString& caption, QWidget* parent);

    QLabel* editLabel() const { return m_label; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLabel();

    QLabel* m_label;
};
