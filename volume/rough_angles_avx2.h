// The rough angles eight at a time, for processors with AVX2, chosen when
// the program runs: the kernels of rough_kernels.inc over eight lanes,
// made as AVX2 code in a namespace of their own. Not on Windows, whose
// compilers here cannot align a 32-byte value spilled to the stack.
#pragma once

#include "volume/rough_angles_sse.h"

#if defined(TAVRIN_ROUGH_SSE2) && defined(__GNUC__) && !defined(_WIN32)
#include <immintrin.h>

#include <cstdlib>
#include <cstring>

#define TAVRIN_ROUGH_AVX2 1
#define TAVRIN_TARGET_AVX2 __attribute__((target("avx2")))

// Everything from here to the end of the region is AVX2 code, the
// kernels' eight-lane forms included.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

struct Lanes8 {
    using F = __m256;
    using I = __m256i;

    static F Set(float v) { return _mm256_set1_ps(v); }
    static F Zero() { return _mm256_setzero_ps(); }
    static F Add(F a, F b) { return _mm256_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm256_div_ps(a, b); }
    static F Sqrt(F a) { return _mm256_sqrt_ps(a); }

    static F And(F a, F b) { return _mm256_and_ps(a, b); }
    static F Or(F a, F b) { return _mm256_or_ps(a, b); }
    static F AndNot(F mask, F b) { return _mm256_andnot_ps(mask, b); }
    static F Select(F mask, F ifTrue, F ifFalse) { return Or(And(mask, ifTrue), AndNot(mask, ifFalse)); }
    static F Less(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static F Greater(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static F LessEqual(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static F Equal(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }

    static I Truncate(F a) { return _mm256_cvttps_epi32(a); }
    static I SetInt(int v) { return _mm256_set1_epi32(v); }
    static I EqualInts(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
    static I AndInts(I a, I b) { return _mm256_and_si256(a, b); }
    static I AndNotInts(I mask, I b) { return _mm256_andnot_si256(mask, b); }
    static I SubInts(I a, I b) { return _mm256_sub_epi32(a, b); }
    static I MinInts(I a, I b) { return _mm256_min_epi32(a, b); }
    static I MaxInts(I a, I b) { return _mm256_max_epi32(a, b); }
    static I AsInts(F mask) { return _mm256_castps_si256(mask); }
    static int Bits(I mask) { return _mm256_movemask_ps(_mm256_castsi256_ps(mask)); }
};

namespace rough_avx2 {
#include "volume/rough_kernels.inc"
}  // namespace rough_avx2

inline __m256 RoughAcos8(__m256 x) { return rough_avx2::RoughAcos<Lanes8>(x); }
inline __m256 RoughAtan2_8(__m256 y, __m256 x, __m256 inverseY, __m256 inverseX) {
    return rough_avx2::RoughAtan2<Lanes8>(y, x, inverseY, inverseX);
}

#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Whether the eight-wide stand-ins are to be used: the processor and the
// system run AVX2, and TAVRIN_SIMD does not ask for "sse2" (which the
// tests use to check the four-wide ones on such a machine too).
inline bool RoughAvx2Wanted() {
    const char* asked = std::getenv("TAVRIN_SIMD");
    if (asked && std::strcmp(asked, "sse2") == 0) return false;
    return __builtin_cpu_supports("avx2");
}

#endif
