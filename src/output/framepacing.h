#pragma once
#include <chrono>
#include <optional>

namespace kestova {

// How often a view that output streams into paints: at most once a frame.
// Painting a window's worth of text takes longer than taking in a piece of
// output, so a view that painted after every piece would spend most of a
// flood painting what the screen never shows.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // About a screen's refresh.
    static constexpr std::chrono::milliseconds frame{16};

    // A frame began: the view painted, or a change went through to be
    // painted at once.
    void began(Clock::time_point at) { m_frameStart = at; }
    // How long what changes at `now` waits to be painted: nothing once the
    // last frame is over, or before the first.
    Clock::duration holdFor(Clock::time_point now) const;

private:
    std::optional<Clock::time_point> m_frameStart;
};

} // namespace kestova
