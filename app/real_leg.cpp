// The real leg the bus servos report: drawn behind the commanded one, and
// followed by the target while the hand moves it (T, L).
#include "app/real_leg.h"

#include <algorithm>

#include "app/leg_output.h"
#include "app/motion.h"
#include "app/robot_motion.h"
#include "controller/commands.h"

namespace {

// A robot's servos are read kJointCount a leg, in the body's order.
const ServoReading& ReadingOf(const AppState& state, size_t leg, int joint) {
    return state.bus->Readings()[leg * kJointCount + static_cast<size_t>(joint)];
}

size_t ShownLeg(const AppState& state) {
    return state.robot ? state.robot->chosen : 0;
}

// Each joint at the angle its servo reports, or as drawn where none
// answered; false when none of the leg's did.
bool RealDegrees(const AppState& state, size_t leg, const LegDescription& description,
                 const std::array<int, kJointCount>& drawn, std::array<double, kJointCount>& degrees) {
    bool any = false;
    for (int j = 0; j < kJointCount; ++j) {
        const ServoReading& reading = ReadingOf(state, leg, j);
        const std::optional<ServoSetting>& servo = description.servos[j];
        const bool real = reading.answered && servo;
        degrees[j] = real ? JointAngleAt(*servo, ServoDegreesAt(*servo, reading.position)) : static_cast<double>(drawn[j]);
        any = any || real;
    }
    return any;
}

}  // namespace

bool RealLegPose(const AppState& state, JointPositions& at) {
    if (!state.bus || !state.leg || state.bus->Answering() == 0) return false;
    const LegDescription& description = state.leg->description;
    std::array<double, kJointCount> degrees{};
    if (!RealDegrees(state, ShownLeg(state), description, JointDegrees(state.leg->solved), degrees)) return false;
    at = PositionsAt(description, degrees);
    return true;
}

std::vector<std::optional<Vec3>> RealRobotFeet(const AppState& state) {
    std::vector<std::optional<Vec3>> feet;
    if (!state.robot || !state.bus || state.bus->Answering() == 0) return feet;
    const RobotState& robot = *state.robot;
    for (size_t i = 0; i < robot.body.legs.size(); ++i) {
        const BodyLeg& leg = robot.body.legs[i];
        std::array<double, kJointCount> degrees{};
        if (!RealDegrees(state, i, leg.leg, robot.legs[i].deg, degrees)) {
            feet.emplace_back();
            continue;
        }
        feet.push_back(WorldFromBody(robot.pose, BodyFromLeg(leg, ForwardKinematics(leg.leg, degrees).foot)));
    }
    return feet;
}

void DrawRealLegBehind(AppState& state) {
    JointPositions at;
    if (!state.showRealLeg || !RealLegPose(state, at)) return;
    state.leg->DrawRealLeg(at);
}

RealLegStep FollowRealLeg(AppState& state) {
    RealLegStep step;
    if (!state.bus) return step;
    if (state.bus->ReadingsVersion() != state.readingsSeen) {
        state.readingsSeen = state.bus->ReadingsVersion();
        step.redraw = state.showRealLeg || state.teaching;
    }
    // The hand's motion is taken once a whole reading of the leg, at that
    // reading's time: the servos answer one at a time, a few milliseconds
    // apart, and a row for each would mix one joint's new angle with the
    // others' old ones, a zig-zag the hand never made.
    if (!state.teaching || state.bus->LegReadings() == state.legReadingsSeen) return step;
    state.legReadingsSeen = state.bus->LegReadings();
    if (state.robot) {
        // The whole robot follows: each real foot planted where it is.
        const std::vector<std::optional<Vec3>> feet = RealRobotFeet(state);
        for (size_t i = 0; i < feet.size(); ++i) {
            if (feet[i]) state.robot->world[i] = *feet[i];
        }
        SolveRobot(*state.robot);
        step.robotMoved = !feet.empty();
        return step;
    }
    JointPositions at;
    if (RealLegPose(state, at)) step.move = TargetMove{at.foot, state.bus->LastLegReadingMs()};
    return step;
}

namespace {

// Why a key for bus servos does nothing with this leg file.
std::string NeedsBusServos(const AppState& state, const char* key, const char* what) {
    if (!state.controller) return std::string(key) + " is for bus servos, which " + what + ": this leg file has none";
    return std::string(key) + " needs bus servos (lx16a, dynamixel2, sts): " + ProtocolName(state.controller->protocol) +
           " servos do not " + what;
}

}  // namespace

void ToggleRealLeg(AppState& state) {
    if (!state.bus) {
        state.keyNote = NeedsBusServos(state, "L", "say where they stand");
        return;
    }
    state.showRealLeg = !state.showRealLeg;
}

// Torque on again holds the leg where the hand left it: the goals are the
// positions the servos have just reported (within what they take), and
// the drawn pose, solved for the followed target, is not sent after them:
// it may differ (a joint pushed beyond its range, the knee bent the other
// way), and the leg would jump to it.
void ToggleTorque(AppState& state) {
    if (!state.bus) {
        state.keyNote = NeedsBusServos(state, "T", "let go of their torque");
        return;
    }
    // A lost port is another matter: the change waits for it, and says so.
    if (!state.teaching && !state.bus->Lost() && state.bus->Answering() == 0) {
        state.keyNote = "T: no servo answers, so none can be moved by hand: check their power, ids and baud rate";
        return;
    }
    if (!state.teaching) {
        state.teaching = true;
        // The hand moves the robot now, not the walk.
        if (state.robot) StopWalking(*state.robot);
        state.bus->SetTorque(false);
    } else {
        state.teaching = false;
        const ValueLimits limits = ValueLimitsOf(state.controller->protocol);
        std::vector<ServoValue> hold;
        const size_t legs = state.robot ? state.robot->body.legs.size() : 1;
        for (size_t leg = 0; leg < legs; ++leg) {
            const LegDescription& description = state.robot ? state.robot->body.legs[leg].leg : state.leg->description;
            for (int j = 0; j < kJointCount; ++j) {
                const ServoReading& reading = ReadingOf(state, leg, j);
                const std::optional<ServoSetting>& servo = description.servos[j];
                if (Driven(servo) && reading.answered) {
                    hold.push_back({*servo->address, std::clamp(reading.position, limits.min, limits.max)});
                }
            }
        }
        state.bus->SetTorque(true, hold.empty() ? std::string() : ValuesCommand(*state.controller, hold));
        if (state.robot) {
            state.lastCommand = RobotCommand(state);
        } else if (state.haveValidTarget) {
            state.lastCommand = CommandFor(*state.controller, state.leg->description, state.leg->solved);
        }
    }
    state.bus->Poll(state.Now());
}
