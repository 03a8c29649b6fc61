#pragma once
#include "output/framepacing.h"

#include <QObject>
#include <QTimer>

class QAbstractScrollArea;

// Keeps a view that output streams into from painting more than once a
// frame: after a paint, what changes in the view until the frame is over is
// painted at its end, in one go. The view's scroll bars wait with it.
class TPaintPacer : public QObject {
    Q_OBJECT
public:
    explicit TPaintPacer(QAbstractScrollArea *view);

    // Call before changing what the view shows.
    void Hold();
    // Paints what waits now; the output has ended.
    void Release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *const m_held[3]; // the view's viewport and its scroll bars
    kestova::FramePacer m_pacer;
    QTimer m_frameEnd;
    bool m_holding = false;
};
