// The walking options, and what they are when not given.
#include "robot/walk_options.h"

#include <cmath>

#include "robot/gait_defaults.h"
#include "text/number_text.h"
#include "text/quote.h"

WalkOptions DefaultWalk(const Body& body) {
    WalkOptions walk;
    walk.gait = DefaultGaitName(body);
    walk.stride = DefaultStride(body);
    walk.periodMs = kDefaultGaitPeriodMs;
    walk.stepMs = kDefaultGaitStepMs;
    walk.minMargin = body.minMargin;
    return walk;
}

bool IsWalkOption(const std::string& option) {
    for (const char* name : {"--gait", "--stride", "--lift", "--period", "--step", "--heading", "--turn", "--min-margin"}) {
        if (option == name) return true;
    }
    return false;
}

bool ReadWalkOption(const std::string& option, const std::string& value, WalkOptions& walk, std::string& error) {
    double v = 0;
    const bool number = ReadDoubleText(value.data(), value.data() + value.size(), v) == NumberText::Number &&
                        std::fabs(v) < 1e9;
    auto need = [&](bool ok, const std::string& what) {
        if (!ok) error = option + " must be " + what + ", not " + Quote(value);
        return ok;
    };
    if (option == "--gait") {
        walk.gait = value;
        return need(!value.empty(), "a gait's name");
    }
    if (option == "--stride") {
        if (!need(number && v >= 0, "a length of zero or more")) return false;
        walk.stride.length = v;
    } else if (option == "--lift") {
        if (!need(number && v >= 0, "a height of zero or more")) return false;
        walk.stride.lift = v;
    } else if (option == "--period") {
        if (!need(ReadWholeNumber(value, 1, 3600000, walk.periodMs), "whole milliseconds from 1 to 3600000")) {
            return false;
        }
        walk.stride.periodMs = walk.periodMs;
    } else if (option == "--step") {
        return need(ReadWholeNumber(value, 1, 3600000, walk.stepMs), "whole milliseconds from 1 to 3600000");
    } else if (option == "--heading") {
        if (!need(number && std::fabs(v) <= 360, "degrees from -360 to 360")) return false;
        walk.stride.heading = v;
    } else if (option == "--turn") {
        if (!need(number && std::fabs(v) <= 90, "degrees a stride from -90 to 90")) return false;
        walk.stride.turn = v;
    } else if (option == "--min-margin") {
        if (!need(number, "a distance in model units")) return false;
        walk.minMargin = v;
    } else {
        error = "unknown option: " + Quote(option);
        return false;
    }
    return true;
}

bool CheckWalk(const WalkOptions& walk, std::string& error) {
    if (!walk.gait.empty()) return true;
    error = "none of tripod, trot and wave fits this robot: give --gait and its phases in the body file";
    return false;
}
