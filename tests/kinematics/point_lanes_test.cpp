// Four points written with three packed stores and read back with three
// loads: the same bytes as one point at a time, whatever the floats, and
// nothing written beyond the twelve floats.
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "kinematics/point_lanes.h"

namespace {

#ifdef TAVRIN_POINT_LANES
TEST(PointLanesTest, FourPointsGoOutAndComeBackBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float rows[][8] = {
        // x0..x3, then y0..y3
        {1, 2, 3, 4, 5, 6, 7, 8},
        {-0.0f, 0.0f, -tiny, tiny, -0.0f, 0.0f, nan, -nan},
        {-16.5f, -16.25f, -16.0f, -15.75f, 3.25f, 3.25f, 3.25f, 3.25f},
    };
    for (const auto& row : rows) {
        // A guard point on each side shows a store that strays.
        D3DXVECTOR3 packed[6], plain[6];
        std::memset(packed, 0x5a, sizeof packed);
        std::memset(plain, 0x5a, sizeof plain);
        for (int k = 0; k < 4; ++k) plain[1 + k] = D3DXVECTOR3(row[k], row[4 + k], 0);
        StoreFourPoints(packed + 1, _mm_loadu_ps(row), _mm_loadu_ps(row + 4));
        EXPECT_EQ(0, std::memcmp(plain, packed, sizeof plain)) << "row from x " << row[0];
        const PointLanes back = FourPoints(packed + 1);
        float xs[4], ys[4];
        _mm_storeu_ps(xs, back.xs);
        _mm_storeu_ps(ys, back.ys);
        EXPECT_EQ(0, std::memcmp(row, xs, sizeof xs));
        EXPECT_EQ(0, std::memcmp(row + 4, ys, sizeof ys));
    }
}
#endif

}  // namespace
