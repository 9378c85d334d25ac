// What a gait is when nothing is said: the gait, stride, lift, period and
// step that both the window's G and `tavrin-ik --body F gait` start from.
#pragma once

#include <string>

#include "robot/gait.h"

// The first of tripod, trot and wave that fits the robot (a body file's
// [gait.NAME] with its own phases counts), or empty when none does.
std::string DefaultGaitName(const Body& body);

// A quarter of the shortest leg's reach a stride, an eighth of it lifted,
// whole units; a second a period, straight ahead, no turn.
Stride DefaultStride(const Body& body);

// A frame every 20 ms: fifty a second, the pace hobby servos take poses at.
constexpr int kDefaultGaitStepMs = 20;
constexpr int kDefaultGaitPeriodMs = 1000;
