// The rough angles stay within their stated bounds, sampled densely, and
// RoughAtan2 takes atan2's branches, one and four at a time; the one-float
// and the eight-at-a-time lanes give the bits of the four.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "volume/rough_angles_avx2.h"
#include "volume/rough_angles_sse.h"

namespace {

// The scalar path's one-float lanes, against the library in double.
TEST(RoughAnglesTest, WithinTheirBounds) {
    const int samples = 2000000;
    double acosError = 0, atanError = 0;
    for (int i = 0; i <= samples; ++i) {
        const float t = static_cast<float>(-1.0 + 2.0 * i / samples);
        acosError = std::max(acosError, std::fabs(rough::RoughAcos<Lanes1>(t) - std::acos(double{t})));
        const float atan = rough::RoughAtan2<Lanes1>(t, 1.0f, 1.0f / t, 1.0f);
        atanError = std::max(atanError, std::fabs(atan - std::atan2(double{t}, 1.0)));
    }
    EXPECT_LT(acosError, kRoughAcos4Error);
    EXPECT_LT(atanError, kRoughAtan2_4Error);
    EXPECT_GT(acosError, 1e-7) << "the bound is not loose";
}

TEST(RoughAnglesTest, Atan2FollowsTheLibrarysBranches) {
    const float values[] = {-7.5f, -1, -0.3f, -1e-30f, -0.0f, 0.0f, 1e-30f, 0.3f, 1, 7.5f};
    for (float y : values) {
        for (float x : values) {
            const float a = rough::RoughAtan2<Lanes1>(y, x, 1.0f / y, 1.0f / x);
            if (y == 0 && x == 0) {
                EXPECT_EQ(0.0f, a);
                continue;
            }
            EXPECT_NEAR(std::atan2(double{y}, double{x}), a, kRoughAtan2_4Error) << "atan2(" << y << ", " << x << ")";
        }
    }
}

}  // namespace

#ifdef TAVRIN_ROUGH_SSE2
namespace {

// Four float arguments at a time, their reciprocals as callers give them.
TEST(RoughAngles4Test, WithinTheirBounds) {
    const int samples = 2000000;
    double acosError = 0, atanError = 0;
    for (int i = 0; i <= samples; i += 4) {
        alignas(16) float x[4], acos4[4], atan4[4];
        for (int lane = 0; lane < 4; ++lane) {
            x[lane] = static_cast<float>(-1.0 + 2.0 * std::min(i + lane, samples) / samples);
        }
        // acos over [-1, 1]; atan2 over directions all round the circle.
        _mm_store_ps(acos4, RoughAcos4(_mm_load_ps(x)));
        alignas(16) float ys[4], xs[4], inverseY[4], inverseX[4];
        for (int lane = 0; lane < 4; ++lane) {
            const double angle = 3.14159265358979 * x[lane];
            ys[lane] = static_cast<float>(7.5 * std::sin(angle));
            xs[lane] = static_cast<float>(7.5 * std::cos(angle));
            inverseY[lane] = 1.0f / ys[lane];
            inverseX[lane] = 1.0f / xs[lane];
        }
        _mm_store_ps(atan4, RoughAtan2_4(_mm_load_ps(ys), _mm_load_ps(xs), _mm_load_ps(inverseY),
                                         _mm_load_ps(inverseX)));
        for (int lane = 0; lane < 4; ++lane) {
            acosError = std::max(acosError, std::fabs(acos4[lane] - std::acos(static_cast<double>(x[lane]))));
            atanError = std::max(atanError, std::fabs(atan4[lane] - std::atan2(static_cast<double>(ys[lane]),
                                                                                 static_cast<double>(xs[lane]))));
        }
    }
    EXPECT_LT(acosError, kRoughAcos4Error);
    EXPECT_LT(atanError, kRoughAtan2_4Error);
}

TEST(RoughAngles4Test, Atan2FollowsTheLibrarysBranches) {
    const float values[] = {-7.5f, -1, -0.3f, -1e-30f, -0.0f, 0.0f, 1e-30f, 0.3f, 1, 7.5f};
    for (float y : values) {
        for (float x : values) {
            alignas(16) float out[4];
            _mm_store_ps(out, RoughAtan2_4(_mm_set1_ps(y), _mm_set1_ps(x), _mm_set1_ps(1.0f / y),
                                           _mm_set1_ps(1.0f / x)));
            if (y == 0 && x == 0) {
                EXPECT_EQ(0.0f, out[0]);
                continue;
            }
            EXPECT_NEAR(std::atan2(y, x), out[0], kRoughAtan2_4Error) << "atan2(" << y << ", " << x << ")";
        }
    }
}

// The scalar path's lanes take the same steps as each of the four: the
// same bits, over [-1, 1], atan2 all round the circle, and the edges.
TEST(RoughAngles4Test, OneFloatLanesGiveTheBitsOfFour) {
    std::vector<float> x;
    for (int i = 0; i <= 100000; ++i) x.push_back(static_cast<float>(-1.0 + 2.0 * i / 100000));
    for (float edge : {-0.0f, 1e-30f, -1e-30f, 2.0f, -2.0f}) x.push_back(edge);
    while (x.size() % 4 != 0) x.push_back(0.5f);
    for (size_t i = 0; i < x.size(); i += 4) {
        alignas(16) float ys[4], xs[4], inverseY[4], inverseX[4], acos4[4], atan4[4];
        for (int lane = 0; lane < 4; ++lane) {
            ys[lane] = static_cast<float>(7.5 * std::sin(3.14159265358979 * x[i + lane]));
            xs[lane] = lane == 3 ? -0.0f : static_cast<float>(7.5 * std::cos(3.14159265358979 * x[i + lane]));
            inverseY[lane] = 1.0f / ys[lane];
            inverseX[lane] = 1.0f / xs[lane];
        }
        _mm_store_ps(acos4, RoughAcos4(_mm_loadu_ps(&x[i])));
        _mm_store_ps(atan4, RoughAtan2_4(_mm_load_ps(ys), _mm_load_ps(xs), _mm_load_ps(inverseY),
                                         _mm_load_ps(inverseX)));
        for (int lane = 0; lane < 4; ++lane) {
            const float acos1 = rough::RoughAcos<Lanes1>(x[i + lane]);
            const float atan1 = rough::RoughAtan2<Lanes1>(ys[lane], xs[lane], inverseY[lane], inverseX[lane]);
            ASSERT_EQ(0, std::memcmp(&acos1, &acos4[lane], sizeof acos1)) << "acos from " << x[i + lane];
            ASSERT_EQ(0, std::memcmp(&atan1, &atan4[lane], sizeof atan1))
                << "atan2 from " << ys[lane] << ", " << xs[lane];
        }
    }
}

}  // namespace
#endif

#ifdef TAVRIN_ROUGH_AVX2
namespace {

// Eight lanes of acos and atan2 for the arguments from `at` on.
TAVRIN_TARGET_AVX2 void Eight(const float* x, const float* ys, const float* xs, const float* inverseY,
                              const float* inverseX, float* acos8, float* atan8) {
    _mm256_storeu_ps(acos8, RoughAcos8(_mm256_loadu_ps(x)));
    _mm256_storeu_ps(atan8, RoughAtan2_8(_mm256_loadu_ps(ys), _mm256_loadu_ps(xs), _mm256_loadu_ps(inverseY),
                                         _mm256_loadu_ps(inverseX)));
}

// Every lane as a lane of the four-wide ones: the same bits, so their
// bounds and every degree they settle hold for both. The arguments cover
// [-1, 1] densely, its ends, zeros of both signs, and atan2 all round the
// circle with its axes.
TEST(RoughAngles8Test, GiveTheBitsOfFourAtATime) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
    std::vector<float> x, ys, xs;
    const int samples = 400000;
    for (int i = 0; i <= samples; ++i) {
        const double t = -1.0 + 2.0 * i / samples;
        x.push_back(static_cast<float>(t));
        ys.push_back(static_cast<float>(7.5 * std::sin(3.14159265358979 * t)));
        xs.push_back(static_cast<float>(7.5 * std::cos(3.14159265358979 * t)));
    }
    const float edges[] = {-1.0f, 1.0f, -0.0f, 0.0f, 1e-30f, -1e-30f, 0.5f, -0.5f};
    for (float a : edges) {
        for (float b : edges) {
            x.push_back(a);
            ys.push_back(a);
            xs.push_back(b);
        }
    }
    while (x.size() % 8 != 0) {
        x.push_back(0.25f);
        ys.push_back(1.0f);
        xs.push_back(-2.0f);
    }
    std::vector<float> inverseY, inverseX;
    for (size_t i = 0; i < x.size(); ++i) {
        inverseY.push_back(1.0f / ys[i]);
        inverseX.push_back(1.0f / xs[i]);
    }
    for (size_t i = 0; i < x.size(); i += 8) {
        float acos8[8], atan8[8], acos4[8], atan4[8];
        Eight(&x[i], &ys[i], &xs[i], &inverseY[i], &inverseX[i], acos8, atan8);
        for (size_t half = 0; half < 8; half += 4) {
            _mm_storeu_ps(acos4 + half, RoughAcos4(_mm_loadu_ps(&x[i + half])));
            _mm_storeu_ps(atan4 + half, RoughAtan2_4(_mm_loadu_ps(&ys[i + half]), _mm_loadu_ps(&xs[i + half]),
                                                     _mm_loadu_ps(&inverseY[i + half]),
                                                     _mm_loadu_ps(&inverseX[i + half])));
        }
        ASSERT_EQ(0, std::memcmp(acos4, acos8, sizeof acos4)) << "acos from " << x[i];
        ASSERT_EQ(0, std::memcmp(atan4, atan8, sizeof atan4)) << "atan2 from " << ys[i] << ", " << xs[i];
    }
}

}  // namespace
#endif
