#include "output/ui/PaintPacer.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

TPaintPacer::TPaintPacer(QAbstractScrollArea *view)
    : QObject(view), m_held{view->viewport(), view->verticalScrollBar(), view->horizontalScrollBar()}
{
    m_frameEnd.setSingleShot(true);
    m_frameEnd.setTimerType(Qt::PreciseTimer);
    connect(&m_frameEnd, &QTimer::timeout, this, &TPaintPacer::Release);
    view->viewport()->installEventFilter(this);
}

void TPaintPacer::Hold()
{
    if (m_holding)
        return;
    const auto now = kestova::FramePacer::Clock::now();
    const auto hold = m_pacer.holdFor(now);
    if (hold == hold.zero()) {
        // This change paints at once and begins a frame: what a queued
        // follow-up of it, or the next piece, changes waits for the next.
        m_pacer.began(now);
        return;
    }
    // The parts are held each on its own: held through the scroll area, a
    // part with a paint already due would never paint again; held itself,
    // it still makes that paint. Updates asked for meanwhile are dropped;
    // letting them through again repaints each part whole, as a change that
    // scrolls to the end needs anyway.
    m_holding = true;
    for (QWidget *part : m_held)
        part->setUpdatesEnabled(false);
    m_frameEnd.start(std::chrono::ceil<std::chrono::milliseconds>(hold));
}

void TPaintPacer::Release()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_frameEnd.stop();
    m_pacer.began(kestova::FramePacer::Clock::now());
    for (QWidget *part : m_held)
        part->setUpdatesEnabled(true);
}

bool TPaintPacer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        m_pacer.began(kestova::FramePacer::Clock::now());
    return QObject::eventFilter(watched, event);
}
