#include "app/real_leg.h"

#include <algorithm>

#include "app/motion.h"
#include "controller/commands.h"

bool RealLegPose(const AppState& state, JointPositions& at) {
    if (!state.bus || !state.leg || state.bus->Answering() == 0) return false;
    const LegDescription& description = state.leg->description;
    const std::array<int, kJointCount> drawn = JointDegrees(state.leg->solved);
    std::array<double, kJointCount> degrees{};
    for (int j = 0; j < kJointCount; ++j) {
        const ServoReading& reading = state.bus->Readings()[j];
        const std::optional<ServoSetting>& servo = description.servos[j];
        degrees[j] = reading.answered && servo ? JointAngleAt(*servo, ServoDegreesAt(*servo, reading.position))
                                               : static_cast<double>(drawn[j]);
    }
    at = PositionsAt(description, degrees);
    return true;
}

void DrawRealLegBehind(AppState& state) {
    JointPositions at;
    if (!state.showRealLeg || !RealLegPose(state, at)) return;
    state.leg->DrawRealLeg(at.knee, at.foot);
}

RealLegStep FollowRealLeg(AppState& state) {
    RealLegStep step;
    if (!state.bus || state.bus->ReadingsVersion() == state.readingsSeen) return step;
    state.readingsSeen = state.bus->ReadingsVersion();
    step.redraw = state.showRealLeg || state.teaching;
    JointPositions at;
    if (!state.teaching || !RealLegPose(state, at)) return step;
    const D3DXVECTOR3 before = state.target;
    state.target = at.foot;
    step.depthChanged = state.target.z != before.z;
    if (state.target.x != before.x || state.target.y != before.y || step.depthChanged) RecordTarget(state);
    return step;
}

void ToggleRealLeg(AppState& state) { state.showRealLeg = !state.showRealLeg; }

// Torque on again holds the leg where the hand left it: the goals are the
// positions the servos have just reported (within what they take), and
// the drawn pose, solved for the followed target, is not sent after them:
// it may differ (a joint pushed beyond its range, the knee bent the other
// way), and the leg would jump to it.
void ToggleTorque(AppState& state) {
    if (!state.bus) return;
    if (!state.teaching) {
        state.teaching = true;
        state.bus->SetTorque(false);
    } else {
        state.teaching = false;
        const PulseLimits limits = PulseLimitsOf(state.controller->protocol);
        std::vector<ChannelPulse> hold;
        for (int j = 0; j < kJointCount; ++j) {
            const ServoReading& reading = state.bus->Readings()[j];
            const std::optional<ServoSetting>& servo = state.leg->description.servos[j];
            if (servo && servo->channel && reading.answered) {
                hold.push_back({*servo->channel, std::clamp(reading.position, limits.min, limits.max)});
            }
        }
        state.bus->SetTorque(true, hold.empty() ? std::string() : PulsesCommand(*state.controller, hold));
        if (state.haveValidTarget) {
            state.lastCommand = CommandFor(*state.controller, state.leg->description, state.leg->solved);
        }
    }
    state.bus->Poll(state.Now());
}
