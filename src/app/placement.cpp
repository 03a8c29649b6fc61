#include "app/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestova {

Place cascadePlace(int areaWidth, int areaHeight, std::optional<Place> last, int step)
{
    const double side = std::sqrt(0.75);
    Place place{0, 0, static_cast<int>(std::lround(areaWidth * side)), static_cast<int>(std::lround(areaHeight * side))};
    if (last) {
        place.x = last->x + step;
        place.y = last->y + step;
        if (place.x < 0 || place.y < 0 || place.x + place.width > areaWidth || place.y + place.height > areaHeight)
            place.x = place.y = 0;
    }
    return place;
}

namespace {

// How far apart the ranges [a, a + an) and [b, b + bn) lie; 0 when they overlap.
long long gap(long long a, long long an, long long b, long long bn)
{
    return std::max({0LL, b - (a + an), a - (b + bn)});
}

// `at` moved the least that puts [at, at + size) within [start, start + length),
// or at `start` when it is longer.
int within(long long at, long long size, long long start, long long length)
{
    return static_cast<int>(std::max(start, std::min(at, start + length - size)));
}

} // namespace

Place restoredFramePlace(Place frame, std::span<const Place> screens, int titleBar, int grip)
{
    // In 64 bits: a saved place may be anything an int holds.
    const long long x = frame.x, y = frame.y, width = std::max(frame.width, 1), bar = std::max(titleBar, 1);
    const long long hold = std::clamp<long long>(grip, 1, width);
    const Place *nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const Place &screen : screens) {
        const long long left = screen.x, top = screen.y, right = left + screen.width, bottom = top + screen.height;
        if (std::min(x + width, right) - std::max(x, left) >= hold && y >= top && y + bar <= bottom)
            return frame;
        const auto dx = static_cast<double>(gap(x, width, left, screen.width));
        const auto dy = static_cast<double>(gap(y, bar, top, screen.height));
        if (dx * dx + dy * dy < nearestDistance) {
            nearest = &screen;
            nearestDistance = dx * dx + dy * dy;
        }
    }
    if (!nearest)
        return frame;
    frame.x = within(x, frame.width, nearest->x, nearest->width);
    frame.y = within(y, frame.height, nearest->y, nearest->height);
    return frame;
}

} // namespace kestova
