#pragma once
#include <chrono>
#include <cstdio>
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
