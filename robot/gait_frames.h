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

// The frame of feet at these points of the body's frame: every leg solved,
// the margin over the standing ones, and the fault.
GaitFrame FrameOfFeet(const Body& body, const std::vector<GaitFoot>& feet, const std::optional<double>& minMargin,
                      double tMs);

// Where frames come from, for writing them out: a gait, or a recorded
// motion of the robot.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual const Body& body() const = 0;
    virtual GaitFrame At(double tMs) const = 0;
    // What the frames are, for an export's opening comment: "tripod,
    // stride 60, lift 30, period 1000 ms".
    virtual std::string Describe() const = 0;
    // Whether the last frame is the first again, so that a loop of them
    // goes on without a jump.
    virtual bool Periodic() const = 0;
};

class GaitFrames : public FrameSource {
public:
    GaitFrames(const Body& body, const GaitPlan& plan, const Stride& stride, std::optional<double> minMargin)
        : body_(body), plan_(plan), stride_(stride), minMargin_(minMargin) {}

    GaitFrame At(double tMs) const override;
    const Body& body() const override { return body_; }
    std::string Describe() const override;
    bool Periodic() const override { return true; }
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
