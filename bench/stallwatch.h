#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// The longest the main thread went without running a 1 ms timer since
// start(): how long the program kept the user waiting at worst.
class StallWatch {
public:
    StallWatch()
    {
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
    }
    void start()
    {
        m_sinceTick.start();
        ticker.start();
    }
    qint64 longestMs() const { return m_longest; }

    // Benchmarks may hang checks of their own on the same tick.
    QTimer ticker;

private:
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};
