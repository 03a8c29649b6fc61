/*
 * Decides when a check may start and whether its result still counts: Due marks the current
 * generation as running, and Ended accepts only the one still marked.
 */
#include "checking/checkschedule.h"

#include <utility>

namespace kestova {

bool CheckSchedule::Edited()
{
    ++m_text;
    return std::exchange(m_running, std::nullopt).has_value();
}

std::optional<CheckSchedule::Generation> CheckSchedule::Due()
{
    if (m_compiles > 0) {
        m_waiting = true;
        return std::nullopt;
    }
    if (m_checked == m_text || m_running == m_text)
        return std::nullopt;
    m_running = m_text;
    return m_text;
}

bool CheckSchedule::Ended(Generation generation)
{
    if (m_running != generation)
        return false;
    m_running.reset();
    m_checked = generation;
    return true;
}

bool CheckSchedule::CompileStarted()
{
    ++m_compiles;
    return std::exchange(m_running, std::nullopt).has_value();
}

bool CheckSchedule::CompileEnded()
{
    if (m_compiles > 0)
        --m_compiles;
    // m_waiting is taken only once the count is zero, so it outlasts the first of two overlapping
    // compiles.
    return m_compiles == 0 && std::exchange(m_waiting, false);
}

} // namespace kestova
