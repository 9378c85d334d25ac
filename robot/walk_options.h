// How a robot walks: the gait, its stride, the frames' step and the least
// margin, with the options that change them, read alike by the window and
// by `tavrin-ik --body F gait`.
#pragma once

#include <optional>
#include <string>

#include "robot/gait.h"

struct WalkOptions {
    std::string gait;
    Stride stride;
    int periodMs = 0;
    int stepMs = 0;
    std::optional<double> minMargin;
};

// What nothing given means for this robot: DefaultGaitName, DefaultStride,
// a frame every kDefaultGaitStepMs, the body file's min_margin.
WalkOptions DefaultWalk(const Body& body);

// --gait, --stride, --lift, --period, --step, --heading, --turn, --min-margin.
bool IsWalkOption(const std::string& option);
// Takes one such option's value; false with a one-line error.
bool ReadWalkOption(const std::string& option, const std::string& value, WalkOptions& walk, std::string& error);
// After the options: false with one line when the robot has no gait to walk.
bool CheckWalk(const WalkOptions& walk, std::string& error);
