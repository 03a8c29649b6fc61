#pragma once
#include <optional>

namespace kestova {

struct Place {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Place &) const = default;
};

// Where a new child window goes in an area of `areaWidth` x `areaHeight`:
// about three quarters of the area (each side sqrt(3/4) of the area's),
// one `step` down and right of the last child placed, back at the top left
// corner when it would not fit there whole.
Place cascadePlace(int areaWidth, int areaHeight, std::optional<Place> last, int step);

} // namespace kestova
