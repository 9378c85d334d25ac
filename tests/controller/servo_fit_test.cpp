// The fit of a servo from two marks and the range inside its end stops,
// exact to the microsecond, in the servo's own formula.
#include <string>

#include <gtest/gtest.h>

#include "controller/servo_fit.h"

namespace {

TEST(ServoFitTest, TwoMarksGiveTheServoThatPutsThemBack) {
    const struct {
        CalibrationMark a, b;
        bool invert;
        int p0, p1;
        const char* why;
    } rows[] = {
        {{45, 1000}, {135, 2000}, false, 500, 2500, "rising"},
        {{135, 2000}, {45, 1000}, false, 500, 2500, "rising, marks in the other order"},
        {{45, 2000}, {135, 1000}, true, 500, 2500, "falling: mounted the other way round"},
        {{135, 1000}, {45, 2000}, true, 500, 2500, "falling, marks in the other order"},
        {{1, 1000}, {3, 1005}, false, 998, 1448, "997.5 and 1447.5: halves away from zero"},
        {{3, 1005}, {1, 1000}, false, 998, 1448, "the same from the other end"},
        {{50, 1523}, {130, 2311}, false, 1031, 2804, "9.85 us a degree: 1030.5 and 2803.5"},
    };
    for (const auto& r : rows) {
        ServoSetting fitted;
        fitted.address = 4;
        std::string error;
        ASSERT_TRUE(FitServo(r.a, r.b, fitted, error)) << r.why << ": " << error;
        EXPECT_EQ(r.invert, fitted.invert) << r.why;
        EXPECT_EQ(0, fitted.offset) << r.why;
        EXPECT_EQ(r.p0, fitted.valueAtZero) << r.why;
        EXPECT_EQ(r.p1, fitted.valueAtFull) << r.why;
        EXPECT_EQ(4, *fitted.address) << r.why << ": the channel stays";
        // The fitted servo gives the marked pulses at the marked angles.
        EXPECT_NEAR(r.a.value, ServoFor(fitted, r.a.angle).value, 1) << r.why;
        EXPECT_NEAR(r.b.value, ServoFor(fitted, r.b.angle).value, 1) << r.why;
    }
}

TEST(ServoFitTest, MarksThatFitNoServoAreRefusedWithOneLine) {
    const struct {
        CalibrationMark a, b;
        const char* error;
    } rows[] = {
        {{45, 1000}, {45, 2000}, "both marks are at 45 degrees: two angles are needed"},
        {{45, 1500}, {135, 1500}, "both marks have the pulse 1500 us: the joint did not move"},
        {{45, 1000}, {135, 1090}, "the marks give 90 us over 90 degrees, not 2..50 us a degree: a mark on "
                                  "the wrong joint?"},
        {{45, 1000}, {55, 1510}, "the marks give 510 us over 10 degrees, not 2..50 us a degree: a mark on "
                                 "the wrong joint?"},
        {{170, 100}, {180, 500}, "the marks give pulses -6700 and 500 us at 0 and 180 degrees, beyond "
                                 "0..100000"},
    };
    for (const auto& r : rows) {
        ServoSetting fitted;
        std::string error;
        EXPECT_FALSE(FitServo(r.a, r.b, fitted, error)) << r.error;
        EXPECT_EQ(r.error, error);
        EXPECT_EQ(500, fitted.valueAtZero) << "nothing changed on a refusal";
    }
}

// A fit the controller can send over part of the range narrows the range
// to the whole degrees it can send, one inside the limit's exact angle; a
// range it can send whole is left; none of it is refused.
TEST(ServoFitTest, TheRangeNarrowsToWhatTheControllerTakes) {
    const ValueLimits ssc32{500, 2500};
    const struct {
        CalibrationMark a, b;
        JointRange range;
        JointRange narrowed;  // min > max: refused
    } rows[] = {
        // 600..2600 us over 0..180: 2500 us is 171 degrees exactly.
        {{45, 1100}, {135, 2100}, {0, 180}, {0, 170}},
        // 300..2700 us: 500 us at 15 degrees, 2500 at 165.
        {{45, 900}, {135, 2100}, {0, 180}, {16, 164}},
        // Falling: 2600 us at 0, 600 at 180 (inverted): 2500 at 9 degrees.
        {{45, 2100}, {135, 1100}, {0, 180}, {10, 180}},
        // Within the joint's own range it is sent whole.
        {{45, 900}, {135, 2100}, {30, 150}, {30, 150}},
        // No angle of 0..180 gets 500..2500 us.
        {{45, 3100}, {135, 4100}, {0, 180}, {1, 0}},
    };
    for (const auto& r : rows) {
        ServoSetting fitted;
        std::string error;
        ASSERT_TRUE(FitServo(r.a, r.b, fitted, error)) << error;
        JointRange range = r.range;
        const bool refused = r.narrowed.min > r.narrowed.max;
        EXPECT_EQ(!refused, RangeTheControllerTakes(fitted, ssc32, range, error)) << r.a.value << " " << error;
        if (refused) {
            EXPECT_EQ("the controller takes pulses 500..2500 us, which no angle of 0..180 gets under this fit", error);
            EXPECT_EQ(r.range.max, range.max) << "nothing changed on a refusal";
            continue;
        }
        EXPECT_EQ(r.narrowed.min, range.min) << r.a.value;
        EXPECT_EQ(r.narrowed.max, range.max) << r.a.value;
        for (int angle : {range.min, range.max}) {
            const int pulse = ServoFor(fitted, angle).value;
            EXPECT_TRUE(pulse >= 500 && pulse <= 2500) << angle << " gets " << pulse;
        }
    }
}

// A bus servo's positions fit like pulses, and the messages say positions.
TEST(ServoFitTest, BusServoPositionsAreFittedAndNamedAsPositions) {
    const ValueLimits lx16a = ValueLimitsOf(Protocol::Lx16a);
    ServoSetting fitted;
    std::string error;
    // 375 units over 90 degrees: 124.5 and 874.5 at 0 and 180, halves away.
    ASSERT_TRUE(FitServo({45, 312}, {135, 687}, fitted, error, kPositionUnits)) << error;
    EXPECT_EQ(125, fitted.valueAtZero);
    EXPECT_EQ(875, fitted.valueAtFull);
    EXPECT_FALSE(FitServo({45, 500}, {135, 500}, fitted, error, kPositionUnits));
    EXPECT_EQ("both marks have the position 500 units: the joint did not move", error);
    // 400..1200 units: 1000 at 135 degrees, so 0..134.
    ASSERT_TRUE(FitServo({45, 600}, {135, 1000}, fitted, error, kPositionUnits));
    JointRange range{0, 180};
    ASSERT_TRUE(RangeTheControllerTakes(fitted, lx16a, range, error, kPositionUnits)) << error;
    EXPECT_EQ(0, range.min);
    EXPECT_EQ(134, range.max);
    ASSERT_TRUE(FitServo({45, 1400}, {135, 1800}, fitted, error, kPositionUnits));
    range = JointRange{0, 180};
    EXPECT_FALSE(RangeTheControllerTakes(fitted, lx16a, range, error, kPositionUnits));
    EXPECT_EQ("the controller takes positions 0..1000 units, which no angle of 0..180 gets under this fit", error);
    EXPECT_EQ(&kPositionUnits, &FitUnitsOf(Protocol::Sts));
    EXPECT_EQ(&kPulseUnits, &FitUnitsOf(Protocol::Maestro));
}

TEST(ServoFitTest, TheRangeSitsAWholeDegreeInsideEachStop) {
    ServoSetting rising;
    rising.valueAtZero = 500;
    rising.valueAtFull = 2500;
    ServoSetting falling = rising;
    falling.invert = true;
    const struct {
        const ServoSetting* servo;
        int small, large;
        JointRange range;
        const char* why;
    } rows[] = {
        {&rising, 600, 2400, {10, 170}, "stops at exactly 9 and 171 degrees"},
        {&rising, 611, 2389, {11, 169}, "9.99 and 170.01 degrees"},
        {&rising, 400, 2600, {0, 180}, "stops beyond the servo's travel: kept within 0..180"},
        {&falling, 2400, 600, {10, 170}, "inverted: the smallest angle has the largest pulse"},
    };
    for (const auto& r : rows) {
        JointRange range{-1, -1};
        std::string error;
        ASSERT_TRUE(RangeInsideStops(*r.servo, r.small, r.large, range, error)) << r.why << ": " << error;
        EXPECT_EQ(r.range.min, range.min) << r.why;
        EXPECT_EQ(r.range.max, range.max) << r.why;
    }
    JointRange range{1, 2};
    std::string error;
    EXPECT_FALSE(RangeInsideStops(rising, 2000, 1000, range, error));
    EXPECT_EQ("the stops leave no range: min 136 comes above max 44", error);
    EXPECT_EQ(1, range.min);
}

}  // namespace
