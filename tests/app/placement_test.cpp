/*
 * Checks restoredFramePlace against a table of saved frames, each with the screens present and the
 * place expected, on one screen and on two. The cases sit on both sides of each limit, and some go
 * to the ends of int, where careless sums would overflow.
 */
#include "app/placement.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

using namespace kestova;

// A saved frame stays where it was while its title bar can be taken on some
// screen; otherwise it goes wholly onto the nearest one.
TEST(RestoredFramePlace, TitleBarStaysWithinReach)
{
    const std::vector<Place> one{{0, 0, 1280, 1024}};
    // A second screen to the right of the first, lower and smaller.
    const std::vector<Place> two{{0, 0, 1280, 1024}, {1280, 200, 800, 600}};
    // At x 1220 the screen still shows 1280 - 1220 = 60 pixels of the bar, just a grip, so the
    // frame stays; at 1230 only 50 are left, and it moves to 1280 - 435 = 845. Likewise a bar at y
    // 1004 ends exactly at 1024.
    const int bar = 20, grip = 60;
    const struct {
        const char *what;
        const std::vector<Place> &screens;
        Place saved, placed;
    } cases[] = {
        {"inside", one, {195, 110, 435, 298}, {195, 110, 435, 298}},
        {"partly off, the bar's grip on", one, {-370, 900, 435, 298}, {-370, 900, 435, 298}},
        {"right edge, a grip left", one, {1220, 0, 435, 298}, {1220, 0, 435, 298}},
        {"too little of the bar on", one, {1230, 0, 435, 298}, {845, 0, 435, 298}},
        {"the bar above the screen", one, {19, -40, 435, 298}, {19, 0, 435, 298}},
        {"the bar a pixel above", one, {100, -1, 435, 298}, {100, 0, 435, 298}},
        {"the bar just fits at the bottom", one, {100, 1004, 435, 298}, {100, 1004, 435, 298}},
        {"the bar below the screen", one, {100, 1010, 435, 298}, {100, 726, 435, 298}},
        {"far off to the left", one, {-99999, 110, 435, 298}, {0, 110, 435, 298}},
        {"ends of int", one, {INT_MIN, INT_MAX, 435, 298}, {0, 726, 435, 298}},
        {"bigger than the screen", one, {-50, -50, 2000, 1500}, {0, 0, 2000, 1500}},
        {"narrower than the grip", one, {1240, 10, 40, 30}, {1240, 10, 40, 30}},
        {"on the second screen", two, {1500, 300, 435, 298}, {1500, 300, 435, 298}},
        {"above the second screen", two, {1500, 100, 435, 298}, {1500, 200, 435, 298}},
        {"right of the second", two, {2500, 700, 435, 298}, {1645, 502, 435, 298}},
        {"left of the first", two, {-800, 700, 435, 298}, {0, 700, 435, 298}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(restoredFramePlace(c.saved, c.screens, bar, grip), c.placed) << c.what;
    // With no screen to move onto, even a far-off frame comes back unchanged.
    EXPECT_EQ(restoredFramePlace({-99999, 5, 10, 10}, {}, bar, grip), (Place{-99999, 5, 10, 10})) << "no screens";
}
