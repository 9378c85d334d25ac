// The real leg that bus servos report. It is drawn behind the commanded
// leg as the reads arrive (L hides or shows it); with the torque off (T)
// the user moves it by hand and the target follows it, so that R records
// the motion like a drag.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/motion.h"

// Where the real leg stands: each answering joint at the angle its servo
// reports, the others as drawn. False when no servo answered.
bool RealLegPose(const AppState& state, JointPositions& at);

// A robot's real feet in the world, each leg's as its servos report it
// (the others as drawn); none for a leg none of whose servos answered.
// Empty without a robot on bus servos that answer.
std::vector<std::optional<Vec3>> RealRobotFeet(const AppState& state);

// Draws it into the front buffer before the commanded leg, when shown.
void DrawRealLegBehind(AppState& state);

// What new readings ask of the window at this turn of the loop.
struct RealLegStep {
    bool redraw = false;
    // With the torque off, where the hand has put the foot.
    std::optional<TargetMove> move;
    // With the torque off, a robot's feet where the hand has put them.
    bool robotMoved = false;
};
RealLegStep FollowRealLeg(AppState& state);

// L and T.
void ToggleRealLeg(AppState& state);
void ToggleTorque(AppState& state);
