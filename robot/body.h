// A robot of legs as its body file describes it: each leg's own leg (the
// shared keys with its overrides), where it is mounted, which way it points
// and where its foot stands; the robot's one controller; its centre of mass;
// the gaits the file names.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "controller/controller_settings.h"
#include "kinematics/leg_description.h"

using Vec3 = std::array<double, 3>;

struct BodyLeg {
    std::string name;
    LegDescription leg;
    Vec3 mount{0, 0, 0};     // body frame: X forward, Y left, Z up
    double heading = 0;      // degrees from +X towards +Y
    bool mirror = false;     // the leg's z runs along -w
    Vec3 stance{0, 0, 0};    // the foot's neutral point in the leg's frame
};

// A gait the body file gives: the share of the period a foot is down and
// each leg's phase; a named gait's entry gives phases only (duty 0).
struct GaitSpec {
    double duty = 0;
    std::map<std::string, double> phase;
};

struct Body {
    std::vector<BodyLeg> legs;
    std::optional<ControllerSettings> controller;
    std::array<double, 2> com{0, 0};
    std::optional<double> mass;  // kg, body_mass; none: as much as its legs
    // min_margin: the least stability margin a pose or a gait's frame may
    // have; --min-margin overrides it.
    std::optional<double> minMargin;
    std::map<std::string, GaitSpec> gaits;

    // The leg of that name, or null.
    const BodyLeg* Leg(const std::string& name) const;
};
