/*
 * Works out how long a change still waits: 5 ms into a 16 ms frame leaves 11.
 */
#include "output/framepacing.h"

namespace kestova {

FramePacer::Clock::duration FramePacer::holdFor(Clock::time_point now) const
{
    if (!m_frameStart || now < *m_frameStart)
        return Clock::duration::zero();
    const auto since = now - *m_frameStart;
    return since >= frame ? Clock::duration::zero() : frame - since;
}

} // namespace kestova
