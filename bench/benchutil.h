#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

// Wall time since the process started its main(), and the peak resident size.
inline double benchElapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline long benchPeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// CPU time of the calling thread: on a busy machine it says what the work
// cost, where wall time also says how long the thread waited for a core.
inline double benchThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A start's figures: once `window`, shown, is painted at the event loop's
// first turn, "WHO start_ms=... peak_kb=..." on standard error, counted from
// `start`; then the program ends. Returns the event loop's end.
inline int benchStartFigures(QWidget &window, const char *who, std::chrono::steady_clock::time_point start)
{
    window.show();
    QTimer::singleShot(0, [&window, who, start] {
        window.repaint();
        std::fprintf(stderr, "%s start_ms=%.1f peak_kb=%ld\n", who, benchElapsedMs(start), benchPeakRssKb());
        QApplication::quit();
    });
    return QApplication::exec();
}
