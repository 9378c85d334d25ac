// A point's joint margin from its joints' whole degrees: the least distance
// of the yaw, the hip and the knee to their ranges' ends, 0 where one is
// out of its range, as the solver tests them (the model angle compared as
// a float: 180 - degrees for the hip, the degrees for the knee).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "kinematics/leg_description.h"

inline int RangeMargin(const JointRange& range, int angle) {
    return std::min(angle - range.min, range.max - angle);
}

class JointMarginTable {
public:
    explicit JointMarginTable(const LegDescription& leg)
        : hipRange_(leg.ranges[kHipJoint]), kneeRange_(leg.ranges[kKneeJoint]), hip_(hipRange_, true),
          knee_(kneeRange_, false) {}

    uint8_t MarginOf(int yawMargin, int hipDegrees, int kneeDegrees) const {
        const int margin = std::min({yawMargin, hip_.Of(hipDegrees), knee_.Of(kneeDegrees)});
        return static_cast<uint8_t>(std::max(0, margin));
    }

    const JointRange& HipRange() const { return hipRange_; }
    const JointRange& KneeRange() const { return kneeRange_; }

private:
    // The margin a joint's whole degrees leave within its range, or -1
    // where the range does not hold them. Looked up for every degree the
    // solver can give (its angles lie within (-pi, 2 pi) for the hip and
    // [0, pi] for the knee); -1 for any other.
    class DegreeMargins {
    public:
        DegreeMargins(const JointRange& range, bool mirrored) {
            for (int i = 0; i < kSpan; ++i) {
                const int degrees = kLowest + i;
                const float angle = mirrored ? 180.0f - static_cast<float>(degrees) : static_cast<float>(degrees);
                margins_[i] =
                    static_cast<int16_t>(range.Holds(angle) ? RangeMargin(range, static_cast<int>(angle)) : -1);
            }
        }
        int Of(int degrees) const {
            const unsigned i = static_cast<unsigned>(degrees) - static_cast<unsigned>(kLowest);
            return i < static_cast<unsigned>(kSpan) ? margins_[i] : -1;
        }

    private:
        static constexpr int kLowest = -181;
        static constexpr int kSpan = 361 - kLowest + 1;
        std::array<int16_t, kSpan> margins_{};
    };

    const JointRange hipRange_;
    const JointRange kneeRange_;
    const DegreeMargins hip_;
    const DegreeMargins knee_;
};
