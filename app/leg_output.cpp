// The drawn pose on its way to the servos: opening the controller, sending,
// polling and closing it.
#include "app/leg_output.h"

#include <cstdio>

#include "controller/commands.h"
#include "robot/gait_export.h"

bool OpenController(AppState& state, std::string& error) {
    if (!state.controller) return true;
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

namespace {

// Every servo of the robot in one command: the SSC-32's group move, the
// Maestro's targets, the bus servos' goals. A pose with a leg out of reach,
// or below the least margin, is not sent.
void SendRobotPose(AppState& state) {
    const RobotState& robot = *state.robot;
    if (!robot.fault.empty()) return;
    std::vector<ServoValue> values;
    const std::vector<RobotServo> servos = RobotServos(robot.body);
    std::vector<size_t> taken(robot.legs.size(), 0);
    for (const RobotServo& servo : servos) {
        values.push_back({servo.address, robot.legs[servo.leg].values[taken[servo.leg]++]});
    }
    std::string command = ValuesCommand(*state.controller, values);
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
