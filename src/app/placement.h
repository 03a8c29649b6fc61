#pragma once
// Where a new child window goes in the frame's area.
#include <optional>
#include <span>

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

// Where the main window's frame goes at start, given where it was saved
// (`frame`, its outer place and size) and the screens' usable areas: where it
// was, while a grip of its title bar lies on one screen, that is `grip`
// pixels of the bar's width (all of it when the frame is narrower) over the
// bar's whole `titleBar` height. Otherwise no one could take the window by
// its title bar, and it is moved the least that puts it wholly on the screen
// nearest to its title bar (its top left corner there, when it is bigger
// than that screen). Without screens the frame stays as it was.
Place restoredFramePlace(Place frame, std::span<const Place> screens, int titleBar, int grip);

} // namespace kestova
