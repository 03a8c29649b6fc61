#include "app/placement.h"

#include <cmath>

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

} // namespace kestova
