// Cheap stand-ins for acos and atan2 whose errors are bounded, and the
// solver's float steps before them, for settling most of a slice's joint
// degrees without the library functions; the points they cannot settle go
// to the solver (margin.cpp). The kernels are written once, in
// rough_kernels.inc, over a lane type; this header gives the one-float
// lanes of the scalar path, rough_angles_sse.h four floats, and
// rough_angles_avx2.h eight.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

#include "kinematics/float_search.h"
#include "kinematics/ik_solver.h"
#include "kinematics/truncate.h"

// |RoughAcos(x) - acos x| and |RoughAtan2(y, x) - atan2(y, x)| for float
// arguments, as dense sampling finds them, rounded up.
constexpr double kRoughAcos4Error = 5e-7;
constexpr double kRoughAtan2_4Error = 6e-7;

// How far a rough hip angle may be from the solver's: the stand-ins'
// errors in float (5e-7 and 6e-7, the arc-tangent's with its quotient from
// a reciprocal) and the rounding of their sum (2.4e-7 below 2 pi), the
// solver's own float roundings (below 7e-7), and the float roundings of
// the bounds, of K and of the products with it (below 1e-6 up to 360
// degrees): under 3.1e-6, taken three times over. A rough knee angle, a
// lone arc-cosine, stays within fewer of these.
constexpr float kRoughError4 = 1e-5f;

// The polynomials' coefficients, highest power first, shared by every
// width.
constexpr float kRoughAcosCoefficients[8] = {-0.0012624911f, 0.0066700901f, -0.0170881256f, 0.0308918810f,
                                              -0.0501743046f, 0.0889789874f, -0.2145988016f, 1.5707963050f};
constexpr float kRoughAtanCoefficients[8] = {-0.0040540580f, 0.0218612288f, -0.0559098861f, 0.0964200441f,
                                             -0.1390853351f, 0.1994653599f, -0.3332985605f, 0.9999993329f};

// A leg's and a depth's constants of the solver's float steps.
struct RoughConstants {
    float zz;               // depth · depth
    float hipConstant;      // upper² - lower²
    float twiceUpper;       // 2 · upper
    float kneeConstant;     // upper² + lower²
    float kneeDenominator;  // 2 · upper · lower
};

// One float: the scalar path. A mask is a float whose bits are all set or
// all clear, as a packed comparison's lane is, so that the bit operations
// below are those of the packed widths.
struct Lanes1 {
    using F = float;
    using I = int32_t;

    static F Set(float v) { return v; }
    static F Zero() { return 0.0f; }
    static F Add(F a, F b) { return a + b; }
    static F Sub(F a, F b) { return a - b; }
    static F Mul(F a, F b) { return a * b; }
    static F Div(F a, F b) { return a / b; }
    static F Sqrt(F a) { return std::sqrt(a); }

    static F And(F a, F b) { return FromBits(Bits(a) & Bits(b)); }
    static F Or(F a, F b) { return FromBits(Bits(a) | Bits(b)); }
    static F AndNot(F mask, F b) { return FromBits(~Bits(mask) & Bits(b)); }
    static F Select(F mask, F ifTrue, F ifFalse) { return Or(And(mask, ifTrue), AndNot(mask, ifFalse)); }
    static F Less(F a, F b) { return Mask(a < b); }
    static F Greater(F a, F b) { return Mask(a > b); }
    static F LessEqual(F a, F b) { return Mask(a <= b); }
    static F Equal(F a, F b) { return Mask(a == b); }

    // Truncation as the packed conversion does it: INT_MIN for a NaN or a
    // value outside the int range.
    static I Truncate(F a) { return TruncateToInt(a); }
    static I SetInt(int v) { return v; }
    static I EqualInts(I a, I b) { return a == b ? -1 : 0; }
    static I AndInts(I a, I b) { return a & b; }
    static I AndNotInts(I mask, I b) { return ~mask & b; }
    // Wrapping, as the packed subtraction does: a degree the solver could
    // not give (INT_MIN) leaves a negative distance all the same.
    static I SubInts(I a, I b) { return static_cast<I>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
    static I MinInts(I a, I b) { return a < b ? a : b; }
    static I MaxInts(I a, I b) { return a > b ? a : b; }
    static I AsInts(F mask) { return static_cast<I>(Bits(mask)); }
    static int Bits(I mask) { return static_cast<int>(static_cast<uint32_t>(mask) >> 31); }

private:
    static uint32_t Bits(F a) { return FloatBitsOf(a); }
    static F FromBits(uint32_t bits) { return FloatFromBits(bits); }
    static F Mask(bool set) { return FromBits(set ? 0xFFFFFFFFu : 0u); }
};

namespace rough {
#include "volume/rough_kernels.inc"
}  // namespace rough
