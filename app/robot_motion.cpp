// The robot's moves in the window, each followed by a solve of every leg.
#include "app/robot_motion.h"

#include <cmath>
#include <cstdio>

#include "app/title.h"
#include "robot/robot_pose.h"

void SolveRobot(RobotState& robot) {
    const Body& body = robot.body;
    robot.legs.clear();
    std::vector<Vec3> standing;
    for (size_t i = 0; i < body.legs.size(); ++i) {
        const Vec3 inBody = BodyFromWorld(robot.pose, robot.world[i]);
        robot.legs.push_back(SolveLegAt(body.legs[i], inBody));
        standing.push_back(inBody);
    }
    robot.down.assign(body.legs.size(), true);
    robot.margin = PoseMargin(body, robot.pose, standing);
    robot.fault = PoseFault(body, robot.legs, robot.margin, robot.walk.minMargin);
}

void StandNeutral(RobotState& robot) {
    robot.walking = false;
    robot.pose = BodyPose{};
    robot.world.clear();
    for (const BodyLeg& leg : robot.body.legs) robot.world.push_back(StanceInBody(leg));
    SolveRobot(robot);
}

D3DXVECTOR3 ChosenTarget(const RobotState& robot) {
    const std::array<float, 3>& t = robot.legs[robot.chosen].target;
    return D3DXVECTOR3(t[0], t[1], t[2]);
}

void PlaceChosenFoot(RobotState& robot, const D3DXVECTOR3& target) {
    const BodyLeg& leg = robot.body.legs[robot.chosen];
    const Vec3 inBody = BodyFromLeg(leg, {target.x, target.y, target.z});
    robot.world[robot.chosen] = WorldFromBody(robot.pose, inBody);
    SolveRobot(robot);
}

void ShiftBody(RobotState& robot, const Vec3& by) {
    for (int k = 0; k < 3; ++k) robot.pose.shift[k] += by[k];
    SolveRobot(robot);
}

void TiltBody(RobotState& robot, const Vec3& degrees) {
    for (int k = 0; k < 3; ++k) robot.pose.tilt[k] += degrees[k];
    SolveRobot(robot);
}

namespace {

// The cycle in which the leg last lifted by t: it lifts at (n + phase) x
// period for every whole n.
int64_t CycleAt(const RobotState& robot, size_t leg, double tMs) {
    return static_cast<int64_t>(std::floor(tMs / robot.walk.stride.periodMs - robot.plan.phase[leg]));
}

// The walk's frame k, each leg along its own heading: one that has lifted
// since the frame before takes the heading steered to. The legs' headings
// go into `steered`, to keep when the frame is shown.
GaitFrame WalkFrame(const RobotState& robot, uint64_t k, LegHeadings& steered) {
    const double t = static_cast<double>(k * static_cast<uint64_t>(robot.walk.stepMs));
    std::vector<GaitFoot> feet;
    for (size_t i = 0; i < robot.body.legs.size(); ++i) {
        const int64_t cycle = CycleAt(robot, i, t);
        if (cycle > steered.cycle[i]) {
            steered.swingFrom[i] = steered.stance[i];
            steered.stance[i] = robot.walk.stride.heading;
            steered.cycle[i] = cycle;
        }
        Stride stride = robot.walk.stride;
        stride.heading = steered.stance[i];
        feet.push_back(SteeredFootAt(robot.body.legs[i], robot.plan.phase[i], robot.plan.duty, stride,
                                     steered.swingFrom[i], t));
    }
    return FrameOfFeet(robot.body, feet, robot.walk.minMargin, t);
}

void ShowFrame(RobotState& robot, uint64_t k, const GaitFrame& frame) {
    robot.walkFrame = k;
    robot.legs = frame.legs;
    robot.down.clear();
    for (const GaitFoot& foot : frame.feet) robot.down.push_back(foot.down);
    robot.margin = frame.margin;
    robot.fault.clear();
}

}  // namespace

void StartWalking(RobotState& robot, int64_t nowMs) {
    const size_t n = robot.body.legs.size();
    LegHeadings steering;
    steering.stance.assign(n, robot.walk.stride.heading);
    steering.swingFrom.assign(n, robot.walk.stride.heading);
    for (size_t i = 0; i < n; ++i) steering.cycle.push_back(CycleAt(robot, i, 0));
    const GaitFrame first = WalkFrame(robot, 0, steering);
    if (!first.fault.empty()) {
        robot.fault = "the walk cannot start: " + first.fault;
        return;
    }
    robot.walking = true;
    robot.steering = steering;
    robot.walkStartMs = nowMs;
    robot.pose = BodyPose{};
    ShowFrame(robot, 0, first);
}

void StopWalking(RobotState& robot) {
    if (!robot.walking) return;
    robot.walking = false;
    // At rest the body's frame is the world's: the feet stay where they
    // are, a lifted one put down below where it is.
    for (size_t i = 0; i < robot.legs.size(); ++i) {
        robot.world[i] = robot.legs[i].body;
        if (!robot.down[i]) robot.world[i][2] = StanceInBody(robot.body.legs[i])[2];
    }
    SolveRobot(robot);
}

bool AdvanceWalk(RobotState& robot, int64_t nowMs) {
    if (!robot.walking || nowMs < robot.walkStartMs) return false;
    // A late turn of the loop skips to the newest frame due.
    const uint64_t k = static_cast<uint64_t>((nowMs - robot.walkStartMs) / robot.walk.stepMs);
    if (k == robot.walkFrame) return false;
    LegHeadings steered = robot.steering;
    const GaitFrame frame = WalkFrame(robot, k, steered);
    if (!frame.fault.empty()) {
        StopWalking(robot);
        robot.fault = "walk stopped at " + std::to_string(k * static_cast<uint64_t>(robot.walk.stepMs)) +
                      " ms: " + frame.fault;
        return true;
    }
    robot.steering = steered;
    ShowFrame(robot, k, frame);
    return true;
}

int64_t NextWalkFrameMs(const RobotState& robot) {
    if (!robot.walking) return -1;
    return robot.walkStartMs + static_cast<int64_t>(robot.walkFrame + 1) * robot.walk.stepMs;
}

void SteerWalk(RobotState& robot, double degrees) {
    double heading = robot.walk.stride.heading + degrees;
    if (heading > 180) heading -= 360;
    if (heading <= -180) heading += 360;
    robot.walk.stride.heading = heading;
}

std::string RobotTitle(const RobotState& robot) {
    const Stride& s = robot.walk.stride;
    char walk[160];
    std::snprintf(walk, sizeof walk, "%s %s %g a second, heading %g", robot.walking ? "walking" : "G walks",
                  robot.walk.gait.c_str(), s.length * 1000.0 / s.periodMs, s.heading);
    char margin[40];
    if (robot.margin) std::snprintf(margin, sizeof margin, "margin %.1f", *robot.margin);
    else std::snprintf(margin, sizeof margin, "margin none");
    std::string title = "leg " + robot.body.legs[robot.chosen].name + kTitleDash + walk + kTitleDash + margin;
    if (!robot.fault.empty()) title += std::string(kTitleDash) + "not sent: " + robot.fault;
    return title;
}
