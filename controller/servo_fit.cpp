// A servo's numbers fitted from two marks of the real joint.
#include "controller/servo_fit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int64_t kMostFitPulse = 100000;

// num / den to the nearest whole number, halves away from zero.
int64_t RoundRatio(int64_t num, int64_t den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const int64_t whole = (2 * std::llabs(num) + den) / (2 * den);
    return num < 0 ? -whole : whole;
}

int64_t FloorRatio(int64_t num, int64_t den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return num >= 0 ? num / den : -((-num + den - 1) / den);
}

int64_t CeilRatio(int64_t num, int64_t den) { return -FloorRatio(-num, den); }

// The exact model angle at which the servo gets pulse, as num / den.
void AngleOfPulse(const ServoSetting& servo, int pulse, int64_t& num, int64_t& den) {
    // pulse = p0 + (p1 - p0) * d / 180 with d the servo degrees, and d = A
    // or d = 180 - A when inverted (offset 0).
    const int64_t span = static_cast<int64_t>(servo.valueAtFull) - servo.valueAtZero;
    const int64_t degreesNum = 180 * (static_cast<int64_t>(pulse) - servo.valueAtZero);
    num = servo.invert ? 180 * span - degreesNum : degreesNum;
    den = span;
}

}  // namespace

const FitUnits& FitUnitsOf(Protocol protocol) {
    return IsBusProtocol(protocol) ? kPositionUnits : kPulseUnits;
}

bool FitServo(CalibrationMark a, CalibrationMark b, ServoSetting& fitted, std::string& error,
              const FitUnits& units) {
    const std::string unit = units.unit;
    const int64_t dA = static_cast<int64_t>(b.angle) - a.angle;
    const int64_t du = static_cast<int64_t>(b.value) - a.value;
    if (dA == 0) {
        error = "both marks are at " + std::to_string(a.angle) + " degrees: two angles are needed";
        return false;
    }
    if (du == 0) {
        error = std::string("both marks have the ") + units.one + " " + std::to_string(a.value) + unit +
                ": the joint did not move";
        return false;
    }
    if (std::llabs(du) < kLeastFitSlope * std::llabs(dA) || std::llabs(du) > kMostFitSlope * std::llabs(dA)) {
        error = "the marks give " + std::to_string(du) + unit + " over " + std::to_string(dA) + " degrees, not " +
                std::to_string(kLeastFitSlope) + ".." + std::to_string(kMostFitSlope) + unit +
                " a degree: a mark on the wrong joint?";
        return false;
    }
    const bool rising = (du > 0) == (dA > 0);
    // k = du / dA; every quantity below is a fraction over dA.
    const int64_t u1 = a.value, A1 = a.angle;
    const int64_t p0Num = rising ? u1 * dA - du * A1 : u1 * dA + du * (180 - A1);
    const int64_t p1Num = rising ? p0Num + 180 * du : p0Num - 180 * du;
    const int64_t p0 = RoundRatio(p0Num, dA), p1 = RoundRatio(p1Num, dA);
    if (std::min(p0, p1) < 0 || std::max(p0, p1) > kMostFitPulse) {
        error = std::string("the marks give ") + units.many + " " + std::to_string(p0) + " and " +
                std::to_string(p1) + unit + " at 0 and 180 degrees, beyond 0.." + std::to_string(kMostFitPulse);
        return false;
    }
    ServoSetting servo = fitted;
    servo.invert = !rising;
    servo.offset = 0;
    servo.valueAtZero = static_cast<int>(p0);
    servo.valueAtFull = static_cast<int>(p1);
    fitted = servo;
    return true;
}

bool RangeTheControllerTakes(const ServoSetting& fitted, const ValueLimits& limits, JointRange& range,
                             std::string& error, const FitUnits& units) {
    auto sendable = [&](int angle) {
        const int pulse = ServoFor(fitted, angle).value;
        return pulse >= limits.min && pulse <= limits.max;
    };
    if (sendable(range.min) && sendable(range.max)) return true;
    // The angles whose pulses lie within the limits form one interval,
    // between the angles of the two limits' pulses.
    int64_t num = 0, den = 1;
    AngleOfPulse(fitted, limits.min, num, den);
    const int64_t atMinNum = num;
    AngleOfPulse(fitted, limits.max, num, den);
    // den is the same span for both: the smaller angle has the smaller
    // numerator over a positive span, the larger over a negative one.
    const bool minFirst = (atMinNum < num) == (den > 0);
    const int64_t lowNum = minFirst ? atMinNum : num, highNum = minFirst ? num : atMinNum;
    JointRange narrowed = range;
    if (!sendable(range.min)) narrowed.min = static_cast<int>(std::max<int64_t>(range.min, CeilRatio(lowNum, den) + 1));
    if (!sendable(range.max)) narrowed.max = static_cast<int>(std::min<int64_t>(range.max, FloorRatio(highNum, den) - 1));
    if (narrowed.min > narrowed.max) {
        error = std::string("the controller takes ") + units.many + " " + std::to_string(limits.min) + ".." +
                std::to_string(limits.max) + units.unit + ", which no angle of " + std::to_string(range.min) + ".." +
                std::to_string(range.max) + " gets under this fit";
        return false;
    }
    range = narrowed;
    return true;
}

bool RangeInsideStops(const ServoSetting& fitted, int smallStopPulse, int largeStopPulse, JointRange& range,
                      std::string& error) {
    int64_t num = 0, den = 1;
    AngleOfPulse(fitted, smallStopPulse, num, den);
    const int64_t least = CeilRatio(num, den) + 1;
    AngleOfPulse(fitted, largeStopPulse, num, den);
    const int64_t most = FloorRatio(num, den) - 1;
    // Judged before the range is kept within 0..180: stops that both lie
    // past one end would otherwise leave that end alone, a range of one
    // degree that no stop allows.
    if (least <= most && (least > 180 || most < 0)) {
        error = "the stops leave no range: both lie " + std::string(most < 0 ? "below 0" : "above 180") +
                " degrees under this fit (" + std::to_string(least) + ".." + std::to_string(most) + ")";
        return false;
    }
    const int64_t min = std::max<int64_t>(least, 0), max = std::min<int64_t>(most, 180);
    if (min > max) {
        error = "the stops leave no range: min " + std::to_string(min) + " comes above max " + std::to_string(max);
        return false;
    }
    range = JointRange{static_cast<int>(min), static_cast<int>(max)};
    return true;
}
