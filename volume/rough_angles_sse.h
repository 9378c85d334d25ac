// The rough angles four at a time, in float SSE2: the kernels of
// rough_kernels.inc over four lanes.
#pragma once

#include "volume/rough_angles.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TAVRIN_ROUGH_SSE2 1

struct Lanes4 {
    using F = __m128;
    using I = __m128i;

    static F Set(float v) { return _mm_set1_ps(v); }
    static F Zero() { return _mm_setzero_ps(); }
    static F Add(F a, F b) { return _mm_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm_div_ps(a, b); }
    static F Sqrt(F a) { return _mm_sqrt_ps(a); }

    static F And(F a, F b) { return _mm_and_ps(a, b); }
    static F Or(F a, F b) { return _mm_or_ps(a, b); }
    static F AndNot(F mask, F b) { return _mm_andnot_ps(mask, b); }
    static F Select(F mask, F ifTrue, F ifFalse) { return Or(And(mask, ifTrue), AndNot(mask, ifFalse)); }
    static F Less(F a, F b) { return _mm_cmplt_ps(a, b); }
    static F Greater(F a, F b) { return _mm_cmpgt_ps(a, b); }
    static F LessEqual(F a, F b) { return _mm_cmple_ps(a, b); }
    static F Equal(F a, F b) { return _mm_cmpeq_ps(a, b); }

    static I Truncate(F a) { return _mm_cvttps_epi32(a); }
    static I SetInt(int v) { return _mm_set1_epi32(v); }
    static I EqualInts(I a, I b) { return _mm_cmpeq_epi32(a, b); }
    static I AndInts(I a, I b) { return _mm_and_si128(a, b); }
    static I AndNotInts(I mask, I b) { return _mm_andnot_si128(mask, b); }
    static I SubInts(I a, I b) { return _mm_sub_epi32(a, b); }
    // SSE2 has no 32-bit minimum or maximum: each by a comparison.
    static I MinInts(I a, I b) { return SelectInts(_mm_cmpgt_epi32(a, b), b, a); }
    static I MaxInts(I a, I b) { return SelectInts(_mm_cmpgt_epi32(a, b), a, b); }
    static I SelectInts(I mask, I ifTrue, I ifFalse) {
        return _mm_or_si128(_mm_and_si128(mask, ifTrue), _mm_andnot_si128(mask, ifFalse));
    }
    static I AsInts(F mask) { return _mm_castps_si128(mask); }
    static int Bits(I mask) { return _mm_movemask_ps(_mm_castsi128_ps(mask)); }
};

inline __m128 RoughAcos4(__m128 x) { return rough::RoughAcos<Lanes4>(x); }
inline __m128 RoughAtan2_4(__m128 y, __m128 x, __m128 inverseY, __m128 inverseX) {
    return rough::RoughAtan2<Lanes4>(y, x, inverseY, inverseX);
}

#endif
