// Every leg of the robot solved for where its foot is to be: under a body
// pose with the feet planted, or at points of the body's frame (a gait's
// frame). Each leg's target is rounded to float once and solved by that
// leg's own solver.
#pragma once

#include <optional>
#include <vector>

#include "robot/body.h"
#include "robot/frames.h"

struct LegSolve {
    Vec3 body{0, 0, 0};                 // the foot in the body's frame
    std::array<float, 3> target{};      // the same in the leg's frame
    bool reached = false;
    std::array<int, kJointCount> deg{};  // whole degrees, when reached
    Vec3 foot{0, 0, 0};                 // where they put the foot, leg frame
    // The value each driven servo is sent, in joint order, when reached.
    std::vector<int> values;
};

// One leg's foot at a point of the body's frame.
LegSolve SolveLegAt(const BodyLeg& leg, const Vec3& body);
// One leg's foot at a target of its own frame, as its solver takes it.
LegSolve SolveLegTarget(const BodyLeg& leg, const std::array<float, 3>& target);

// The values of the servos with a channel or id, in joint order.
std::vector<int> DrivenValues(const LegDescription& leg, const std::array<int, kJointCount>& degrees);

// The margin of the centre of mass over the standing feet (body-frame
// points moved into the world by the pose), as SupportMargin gives it.
std::optional<double> PoseMargin(const Body& body, const BodyPose& pose, const std::vector<Vec3>& standingBody);

struct PoseSolve {
    std::vector<Vec3> world;   // each foot's planted point
    std::vector<LegSolve> legs;
    std::optional<double> margin;
};

// The body moved by the pose over feet planted at their stance points.
PoseSolve SolvePose(const Body& body, const BodyPose& pose);
