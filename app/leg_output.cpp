// The drawn pose on its way to the servos: opening the controller, sending,
// polling and closing it.
#include "app/leg_output.h"

#include <cstdio>

#include "controller/commands.h"
#include "robot/gait_export.h"

namespace {

// A robot's bus servos, kJointCount places a leg (none where a joint has
// no servo), each named by its leg and joint.
bool OpenRobotBus(AppState& state, std::string& error) {
    std::vector<std::optional<int>> ids;
    std::vector<std::string> names;
    for (const BodyLeg& leg : state.robot->body.legs) {
        for (int j = 0; j < kJointCount; ++j) {
            const std::optional<ServoSetting>& servo = leg.leg.servos[j];
            ids.push_back(Driven(servo) ? servo->address : std::nullopt);
            names.push_back(leg.name + " " + JointName(static_cast<Joint>(j), leg.leg.first));
        }
    }
    state.bus = std::make_unique<BusLink>();
    if (state.bus->Open(*state.controller, ids, names, error)) return true;
    state.bus.reset();
    return false;
}

}  // namespace

bool OpenController(AppState& state, std::string& error) {
    if (!state.controller) return true;
    if (state.robot && IsBusProtocol(state.controller->protocol)) return OpenRobotBus(state, error);
    if (IsBusProtocol(state.controller->protocol)) {
        std::array<std::optional<int>, kJointCount> ids{};
        for (int j = 0; j < kJointCount; ++j) {
            if (state.legDescription.servos[j]) ids[j] = state.legDescription.servos[j]->address;
        }
        state.bus = std::make_unique<BusLink>();
        state.bus->NameFirstJoint(state.legDescription.first);
        if (state.bus->Open(*state.controller, ids, error)) return true;
        state.bus.reset();
        return false;
    }
    state.link = std::make_unique<ControllerLink>();
    if (state.link->Open(*state.controller, error)) return true;
    state.link.reset();
    return false;
}

std::string RobotCommand(const AppState& state) {
    const RobotState& robot = *state.robot;
    std::vector<ServoValue> values;
    std::vector<size_t> taken(robot.legs.size(), 0);
    for (const RobotServo& servo : RobotServos(robot.body)) {
        const LegSolve& leg = robot.legs[servo.leg];
        if (!leg.reached) return {};
        values.push_back({servo.address, leg.values[taken[servo.leg]++]});
    }
    return ValuesCommand(*state.controller, values);
}

namespace {

// Every servo of the robot in one command: the SSC-32's group move, the
// Maestro's targets, the bus servos' goals. A pose with a leg out of reach,
// or below the least margin, is not sent.
void SendRobotPose(AppState& state) {
    if (!state.robot->fault.empty() || state.teaching) return;
    std::string command = RobotCommand(state);
    if (command == state.lastCommand) return;
    state.lastCommand = command;
    SubmitCommand(state, std::move(command));
}

}  // namespace

void SendDrawnPose(AppState& state) {
    if (!state.link && !state.bus) return;
    if (state.robot) {
        SendRobotPose(state);
        return;
    }
    if (!state.haveValidTarget || !state.leg) return;
    // With the torque off the hand moves the leg, not the program.
    if (state.teaching) return;
    std::string command = CommandFor(*state.controller, state.leg->description, state.leg->solved);
    if (command == state.lastCommand) return;
    state.lastCommand = command;
    SubmitCommand(state, std::move(command));
}

void SubmitCommand(AppState& state, std::string command) {
    if (state.bus) {
        state.bus->SubmitPose(std::move(command));
        state.bus->Poll(state.Now());
    } else if (state.link) {
        state.link->Submit(std::move(command));
        state.link->Poll(state.Now());
    }
}

bool PollController(AppState& state) {
    const int64_t now = state.Now();
    if (state.bus) {
        const int64_t due = state.bus->NextWakeMs();
        if (due < 0 || now < due) return false;
        const std::string before = state.bus->Title();
        const bool toldBefore = state.bus->TorqueTold();
        state.bus->Poll(now);
        return state.bus->Title() != before || state.bus->TorqueTold() != toldBefore;
    }
    if (!state.link) return false;
    const int64_t due = state.link->NextWakeMs();
    const bool lostBefore = state.link->Lost();
    if (due >= 0 && now >= due) state.link->Poll(now);
    return state.link->Lost() != lostBefore;
}

std::string ControllerTitle(const AppState& state) {
    if (state.bus) return state.bus->Title();
    return state.link ? state.link->Title() : std::string();
}

int64_t ControllerDeadlineMs(const AppState& state) {
    if (state.bus) return state.bus->NextWakeMs();
    return state.link ? state.link->NextWakeMs() : -1;
}

void CloseController(AppState& state) {
    if (state.link) state.link->Close();
    if (!state.bus) return;
    // What the servos were last told, not what was asked.
    if (!state.bus->TorqueTold()) {
        std::fprintf(stderr, "tavrin: the servos' torque is still off: the leg holds nothing until it is turned on\n");
    }
    state.bus->Close();
}
