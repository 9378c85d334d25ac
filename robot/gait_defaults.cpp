// The gait and stride a robot walks in when none is given.
#include "robot/gait_defaults.h"

#include <algorithm>
#include <cmath>

std::string DefaultGaitName(const Body& body) {
    for (const char* name : {"tripod", "trot", "wave"}) {
        GaitPlan plan;
        std::string error;
        if (PlanGait(body, name, plan, error)) return name;
    }
    return {};
}

Stride DefaultStride(const Body& body) {
    double shortest = 0;
    for (size_t i = 0; i < body.legs.size(); ++i) {
        const double reach = body.legs[i].leg.Reach();
        shortest = i == 0 ? reach : std::min(shortest, reach);
    }
    Stride stride;
    stride.length = std::floor(shortest / 4);
    stride.lift = std::floor(shortest / 8);
    stride.periodMs = kDefaultGaitPeriodMs;
    return stride;
}
