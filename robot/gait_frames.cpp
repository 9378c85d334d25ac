// Solving a gait's frames.
#include "robot/gait_frames.h"

#include "text/number_text.h"

std::string MarginText(const std::optional<double>& margin) { return margin ? DoubleText(*margin + 0.0) : "null"; }

std::string TargetText(const std::array<float, 3>& v) {
    return "[" + FloatText(v[0]) + "," + FloatText(v[1]) + "," + FloatText(v[2]) + "]";
}

std::string PoseFault(const Body& body, const std::vector<LegSolve>& legs, const std::optional<double>& margin,
                      const std::optional<double>& minMargin) {
    for (size_t i = 0; i < legs.size(); ++i) {
        if (!legs[i].reached) {
            return "leg " + body.legs[i].name + " cannot reach its foot at " + TargetText(legs[i].target) + " in its frame";
        }
    }
    if (minMargin && (!margin || *margin < *minMargin)) {
        return "the margin " + MarginText(margin) + " is below the least allowed, " + DoubleText(*minMargin + 0.0);
    }
    return {};
}

GaitFrame FrameOfFeet(const Body& body, const std::vector<GaitFoot>& feet, const std::optional<double>& minMargin,
                      double tMs) {
    GaitFrame frame;
    frame.t = tMs;
    frame.feet = feet;
    std::vector<Vec3> standing;
    for (size_t i = 0; i < body.legs.size(); ++i) {
        frame.legs.push_back(SolveLegAt(body.legs[i], feet[i].body));
        if (feet[i].down) standing.push_back(feet[i].body);
    }
    frame.margin = PoseMargin(body, BodyPose{}, standing);
    frame.fault = PoseFault(body, frame.legs, frame.margin, minMargin);
    return frame;
}

GaitFrame GaitFrames::At(double tMs) const {
    std::vector<GaitFoot> feet;
    for (size_t i = 0; i < body_.legs.size(); ++i) {
        feet.push_back(FootAt(body_.legs[i], plan_.phase[i], plan_.duty, stride_, tMs));
    }
    return FrameOfFeet(body_, feet, minMargin_, tMs);
}

std::string GaitFrames::Describe() const {
    return plan_.name + ", stride " + DoubleText(stride_.length) + ", lift " + DoubleText(stride_.lift) + ", period " +
           DoubleText(stride_.periodMs) + " ms";
}
