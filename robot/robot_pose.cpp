// Solving the robot's legs together.
#include "robot/robot_pose.h"

#include "robot/frames.h"
#include "robot/support.h"

std::vector<int> DrivenValues(const LegDescription& leg, const std::array<int, kJointCount>& degrees) {
    std::vector<int> values;
    for (int j = 0; j < kJointCount; ++j) {
        if (Driven(leg.servos[j])) values.push_back(ServoFor(*leg.servos[j], degrees[j]).value);
    }
    return values;
}

LegSolve SolveLegAt(const BodyLeg& leg, const Vec3& body) {
    const Vec3 inLeg = LegFromBody(leg, body);
    LegSolve s = SolveLegTarget(leg, {static_cast<float>(inLeg[0]), static_cast<float>(inLeg[1]),
                                      static_cast<float>(inLeg[2])});
    s.body = body;
    return s;
}

LegSolve SolveLegTarget(const BodyLeg& leg, const std::array<float, 3>& target) {
    LegSolve s;
    s.target = target;
    s.body = BodyFromLeg(leg, {target[0], target[1], target[2]});
    LegPose pose;
    pose.SetTarget(D3DXVECTOR3(s.target[0], s.target[1], s.target[2]));
    IKSolver IK = leg.leg.Solver();
    IK.Solve(pose);
    s.reached = !IK.outOfRange;
    if (!s.reached) return s;
    s.deg = JointDegrees(pose);
    const LegFrameJoints at = ForwardKinematics(
        leg.leg, {static_cast<double>(s.deg[0]), static_cast<double>(s.deg[1]), static_cast<double>(s.deg[2])});
    s.foot = at.foot;
    s.values = DrivenValues(leg.leg, s.deg);
    return s;
}

std::optional<double> PoseMargin(const Body& body, const BodyPose& pose, const std::vector<Vec3>& standingBody) {
    // Only X and Y of t + R·p: the rotation is worked out once.
    const Rotation r = RotationOf(pose);
    auto ground = [&](const Vec3& p) {
        const Vec3 turned = Rotate(r, p);
        return GroundPoint{turned[0] + pose.shift[0], turned[1] + pose.shift[1]};
    };
    std::vector<GroundPoint> feet;
    for (const Vec3& p : standingBody) feet.push_back(ground(p));
    return SupportMargin(feet, ground(Vec3{body.com[0], body.com[1], 0}));
}

PoseSolve SolvePose(const Body& body, const BodyPose& pose) {
    PoseSolve solve;
    std::vector<Vec3> standing;
    for (const BodyLeg& leg : body.legs) {
        const Vec3 world = StanceInBody(leg);
        solve.world.push_back(world);
        const Vec3 inBody = BodyFromWorld(pose, world);
        solve.legs.push_back(SolveLegAt(leg, inBody));
        standing.push_back(inBody);
    }
    solve.margin = PoseMargin(body, pose, standing);
    return solve;
}
