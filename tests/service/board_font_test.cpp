// The board window's font rule for its indicators.
#include <gtest/gtest.h>

#include <vector>

#include "service/boardwindow.h"

namespace luva {
namespace {

TEST(BoardFont, HeightLessHundredAtMostAQuarterOfTheWidth)
{
    struct Case {
        int width, height, points;
    };
    const std::vector<Case> cases{{300, 150, 50}, {150, 300, 37}, {1000, 208, 108},
                                  {400, 200, 100}, {300, 100, 1}, {2, 400, 1}, {300, 40, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(boardFontPoints(c.width, c.height), c.points) << c.width << "x" << c.height;
}

} // namespace
} // namespace luva
