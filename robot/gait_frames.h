// A gait's frames: at each sample time every foot placed, every leg solved,
// the margin found, and the first thing wrong with the frame, if any.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "robot/gait.h"
#include "robot/robot_pose.h"

struct GaitFrame {
    double t = 0;
    std::vector<GaitFoot> feet;
    std::vector<LegSolve> legs;
    std::optional<double> margin;
    // The first leg out of reach, or the margin below the limit; empty when
    // the frame is sound.
    std::string fault;
};

// What keeps a pose from the servos: the first leg out of reach, or a
// margin below the least allowed (none: fewer than three feet down); empty
// when nothing does.
std::string PoseFault(const Body& body, const std::vector<LegSolve>& legs, const std::optional<double>& margin,
                      const std::optional<double>& minMargin);

class GaitFrames {
public:
    GaitFrames(const Body& body, const GaitPlan& plan, const Stride& stride, std::optional<double> minMargin)
        : body_(body), plan_(plan), stride_(stride), minMargin_(minMargin) {}

    GaitFrame At(double tMs) const;
    const Body& body() const { return body_; }
    const GaitPlan& plan() const { return plan_; }
    const Stride& stride() const { return stride_; }

private:
    const Body& body_;
    const GaitPlan plan_;
    const Stride stride_;
    const std::optional<double> minMargin_;
};

// Text of the numbers the frames are reported with: a double in the
// shortest form that reads back the same, a margin or null, a float target.
std::string MarginText(const std::optional<double>& margin);
std::string TargetText(const std::array<float, 3>& target);
