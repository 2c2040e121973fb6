/*
 * Shows the time of day in a centred label and redraws it from a repeating timer. Each refresh
 * asks the injected clock for the time and the regional settings for the separator, so a change in
 * either shows at the next timeout. The clock is held by reference and must outlive the widget.
 */
#include "app/ClockWidget.h"

#include "common/DateTimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTimer>

namespace {

// Shorter than half a second, so a slightly late timeout still does not skip a displayed second.
constexpr int kRefreshMs = 450;

// The regional time separator: the first character after the hour field of the long time format.
QString timeSeparator()
{
    const QString format = regional::currentFormats().longTime;
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] == u'h' || format[i] == u'H') {
            // Steps over the whole hour field: "HH.mm.ss" stops at index 2 and gives ".". A letter
            // or the end of the format there falls back to ":".
            while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
                ++i;
            if (i < format.size() && !format[i].isLetter())
                return QString(format[i]);
            break;
        }
    }
    return QStringLiteral(":");
}

} // namespace

ClockWidget::ClockWidget(const Clock& clock, QWidget* parent)
    : QFrame(parent)
    , m_clock(clock)
    , m_label(new QLabel(this))
    , m_timer(new QTimer(this))
{
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    // Two pixels keep the label clear of the two one-pixel bevels.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_label);
    connect(m_timer, &QTimer::timeout, this, &ClockWidget::refresh);
    m_timer->start(kRefreshMs);
    // Fills the label at once instead of leaving it empty until the first timeout.
    refresh();
}

QString ClockWidget::text() const
{
    return m_label->text();
}

void ClockWidget::refresh()
{
    const QString sep = timeSeparator();
    m_label->setText(m_clock.now().time().toString(QStringLiteral("HH") + sep + "mm" + sep + "ss"));
}

// A raised outer and a lowered inner bevel.
void ClockWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    option.state &= ~QStyle::State_Raised;
    option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
}
