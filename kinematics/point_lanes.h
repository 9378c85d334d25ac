// Four points of a list side by side for SSE2: their x and their y each in
// the lanes of one register, read from the packed x, y, z floats with three
// loads and four shuffles, and written back with three stores. TAVRIN_POINT_LANES says whether SSE2 is at hand.
// And where a row of a list ends, which every plot of a list looks for.
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TAVRIN_POINT_LANES 1

#include "kinematics/d3dx_vector3.h"

static_assert(sizeof(D3DXVECTOR3) == 3 * sizeof(float), "points are packed x, y, z");

struct PointLanes {
    __m128 xs;
    __m128 ys;
};

// Points p[0..3]; twelve floats from p on must be readable.
inline PointLanes FourPoints(const D3DXVECTOR3* p) {
    const float* f = &p->x;
    const __m128 a = _mm_loadu_ps(f);      // x0 y0 z0 x1
    const __m128 b = _mm_loadu_ps(f + 4);  // y1 z1 x2 y2
    const __m128 c = _mm_loadu_ps(f + 8);  // z2 x3 y3 z3
    PointLanes lanes;
    lanes.xs = _mm_shuffle_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 0, 0)), _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)),
                              _MM_SHUFFLE(2, 0, 2, 0));
    lanes.ys = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)), _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)),
                              _MM_SHUFFLE(2, 0, 2, 0));
    return lanes;
}

// The other way: points out[0..3] = (xs[k], ys[k], +0), twelve floats
// written with three stores; shuffles move the bits unchanged.
inline void StoreFourPoints(D3DXVECTOR3* out, __m128 xs, __m128 ys) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 xy01 = _mm_unpacklo_ps(xs, ys);  // x0 y0 x1 y1
    const __m128 xy23 = _mm_unpackhi_ps(xs, ys);  // x2 y2 x3 y3
    float* f = &out->x;
    // x0 y0 0 x1, from x0 y0 and 0 x0 0 x1.
    _mm_storeu_ps(f, _mm_shuffle_ps(xy01, _mm_unpacklo_ps(zero, xs), _MM_SHUFFLE(3, 2, 1, 0)));
    // y1 0 x2 y2, from x1 0 y1 0 and x2 y2.
    _mm_storeu_ps(f + 4, _mm_shuffle_ps(_mm_unpackhi_ps(xy01, zero), xy23, _MM_SHUFFLE(1, 0, 3, 2)));
    // 0 x3 y3 0, from 0 x2 0 x3 and x3 0 y3 0.
    _mm_storeu_ps(f + 8, _mm_shuffle_ps(_mm_unpackhi_ps(zero, xs), _mm_unpackhi_ps(xy23, zero),
                                        _MM_SHUFFLE(3, 2, 3, 2)));
}

#endif

#include <cstddef>

#include "kinematics/d3dx_vector3.h"

// The first point from i on, before `to`, whose y is not `y` (compared as
// floats: a y of no number ends its row at once), four at a time where
// SSE2 is at hand: rows run to hundreds of points.
inline size_t RowEnd(const D3DXVECTOR3* points, size_t i, size_t to, float y) {
#ifdef TAVRIN_POINT_LANES
    const __m128 rowY = _mm_set1_ps(y);
    for (; to - i >= 4; i += 4) {
        const int same = _mm_movemask_ps(_mm_cmpeq_ps(FourPoints(points + i).ys, rowY));
        if (same != 0xF) {
            int lane = 0;
            while (same >> lane & 1) ++lane;
            return i + static_cast<size_t>(lane);
        }
    }
#endif
    while (i < to && points[i].y == y) ++i;
    return i;
}
