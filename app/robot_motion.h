// What the keys and the clock do to the robot: legs chosen, a foot moved,
// the body shifted, tilted and turned over its planted feet, the walk's
// frames; each change solves every leg again.
#pragma once

#include <string>

#include "app/robot_state.h"
#include "kinematics/d3dx_vector3.h"

// The robot at rest: every foot on its stance point, the body level.
void StandNeutral(RobotState& robot);

// Every leg solved where its foot is now, the margin, and the fault.
void SolveRobot(RobotState& robot);

// The chosen leg's target in its own frame, as its solve rounded it.
D3DXVECTOR3 ChosenTarget(const RobotState& robot);

// The chosen foot moved to this target of its leg's frame: its planted
// point follows, the other feet stay.
void PlaceChosenFoot(RobotState& robot, const D3DXVECTOR3& target);

// The body moved over the planted feet: by a shift in the world, and by
// degrees of roll, pitch and yaw.
void ShiftBody(RobotState& robot, const Vec3& by);
void TiltBody(RobotState& robot, const Vec3& degrees);

// Starts the walk at nowMs from its first frame, or stops it: the feet
// stay planted where the last frame put them (a lifted foot put down below
// where it is), under a level body.
void StartWalking(RobotState& robot, int64_t nowMs);
void StopWalking(RobotState& robot);
// The newest frame due at nowMs, when it is not the one shown: true when
// the robot moved. A frame that fails stops the walk before it.
bool AdvanceWalk(RobotState& robot, int64_t nowMs);
// When the next frame is due, or -1 when not walking.
int64_t NextWalkFrameMs(const RobotState& robot);
// Turns the walk's heading by degrees: each leg takes it as it next lifts.
void SteerWalk(RobotState& robot, double degrees);

// For the title: the chosen leg, the gait and its speed, the margin, and
// what keeps the pose from the servos.
std::string RobotTitle(const RobotState& robot);
