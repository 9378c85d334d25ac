// The rough stand-ins of rough_angles_sse.h eight at a time, for
// processors with AVX2, chosen when the program runs. Each lane takes the
// same float steps as a lane of the four-wide ones (the packed operations
// round alike at any width, and no multiply and add are fused), so gives
// the same bits, and the same error bounds hold. Not on Windows, whose
// compilers here cannot align a 32-byte value spilled to the stack.
#pragma once

#include "volume/rough_angles_sse.h"

#if defined(TAVRIN_ROUGH_SSE2) && defined(__GNUC__) && !defined(_WIN32)
#include <immintrin.h>

#include <cstdlib>
#include <cstring>

#define TAVRIN_ROUGH_AVX2 1
#define TAVRIN_TARGET_AVX2 __attribute__((target("avx2")))

TAVRIN_TARGET_AVX2 inline __m256 RoughAbs8(__m256 v) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v); }

TAVRIN_TARGET_AVX2 inline __m256 RoughSelect8(__m256 mask, __m256 ifTrue, __m256 ifFalse) {
    return _mm256_or_ps(_mm256_and_ps(mask, ifTrue), _mm256_andnot_ps(mask, ifFalse));
}

TAVRIN_TARGET_AVX2 inline __m256 RoughAcos8(__m256 x) {
    const __m256 a = RoughAbs8(x);
    __m256 p = _mm256_set1_ps(kRoughAcosCoefficients[0]);
    for (int k = 1; k < 8; ++k) p = _mm256_add_ps(_mm256_mul_ps(p, a), _mm256_set1_ps(kRoughAcosCoefficients[k]));
    const __m256 positive = _mm256_mul_ps(_mm256_sqrt_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), a)), p);
    const __m256 negative = _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_LT_OQ);
    return RoughSelect8(negative, _mm256_sub_ps(_mm256_set1_ps(3.14159265f), positive), positive);
}

TAVRIN_TARGET_AVX2 inline __m256 RoughAtan8(__m256 t) {
    const __m256 t2 = _mm256_mul_ps(t, t);
    __m256 q = _mm256_set1_ps(kRoughAtanCoefficients[0]);
    for (int k = 1; k < 8; ++k) q = _mm256_add_ps(_mm256_mul_ps(q, t2), _mm256_set1_ps(kRoughAtanCoefficients[k]));
    return _mm256_mul_ps(t, q);
}

// As RoughAtan2_4: atan2's branches, the quotient from the reciprocals.
TAVRIN_TARGET_AVX2 inline __m256 RoughAtan2_8(__m256 y, __m256 x, __m256 inverseY, __m256 inverseX) {
    const __m256 zero = _mm256_setzero_ps(), signBit = _mm256_set1_ps(-0.0f);
    const __m256 steep = _mm256_cmp_ps(RoughAbs8(y), RoughAbs8(x), _CMP_GT_OQ);
    const __m256 t = RoughSelect8(steep, _mm256_mul_ps(x, inverseY), _mm256_mul_ps(y, inverseX));
    const __m256 a = RoughAtan8(t);
    const __m256 pi = _mm256_set1_ps(3.14159265f), halfPi = _mm256_set1_ps(1.57079633f);
    const __m256 turn = _mm256_or_ps(pi, _mm256_and_ps(y, signBit));
    const __m256 flat = RoughSelect8(_mm256_cmp_ps(x, zero, _CMP_GT_OQ), a, _mm256_add_ps(a, turn));
    const __m256 quarter =
        RoughSelect8(_mm256_cmp_ps(y, zero, _CMP_GT_OQ), halfPi, _mm256_or_ps(halfPi, signBit));
    const __m256 steepAngle = _mm256_sub_ps(quarter, a);
    const __m256 bothZero = _mm256_and_ps(_mm256_cmp_ps(y, zero, _CMP_EQ_OQ), _mm256_cmp_ps(x, zero, _CMP_EQ_OQ));
    return _mm256_andnot_ps(bothZero, RoughSelect8(steep, steepAngle, flat));
}

// Whether the eight-wide stand-ins are to be used: the processor and the
// system run AVX2, and TAVRIN_SIMD does not ask for "sse2" (which the
// tests use to check the four-wide ones on such a machine too).
inline bool RoughAvx2Wanted() {
    const char* asked = std::getenv("TAVRIN_SIMD");
    if (asked && std::strcmp(asked, "sse2") == 0) return false;
    return __builtin_cpu_supports("avx2");
}

#endif
