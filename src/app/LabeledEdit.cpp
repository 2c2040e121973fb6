/*
 * Places the caption as a sibling label in the field's parent and recomputes its position after
 * every move or resize.
 */
#include "app/LabeledEdit.h"

#include <QLabel>

namespace {
constexpr int kLabelSpacing = 3;
}

LabeledEdit::LabeledEdit(const QString& caption, QWidget* parent)
    : QLineEdit(parent)
    , m_label(new QLabel(caption, parent))
{
    m_label->setAttribute(Qt::WA_TranslucentBackground);
    m_label->setBuddy(this);
    placeLabel();
}

void LabeledEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void LabeledEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeLabel();
}

void LabeledEdit::placeLabel()
{
    m_label->adjustSize();
    const QRect field = geometry();
    // Both share the parent's coordinates: a field at x 100 with a 40 wide caption puts the
    // caption at 57.
    m_label->move(field.left() - kLabelSpacing - m_label->width(),
        field.top() + (field.height() - m_label->height()) / 2);
}
