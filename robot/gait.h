// Gaits: which legs are down when, and where each foot goes over a period.
//
// A leg with phase φ lifts whenever (t / period - φ) mod 1 = 0 and is in
// the air for the first (1 - duty) of each period from there. Relative to
// its stance point, along the walking heading e = (cos h, sin h, 0): on the
// ground the foot moves at constant speed from +S/2 to -S/2; in the air
// (s running 0..1 over the swing) it goes back by (1 - cos πs)/2 of the way
// from where the stance ended to where the next begins, and rises H·sin πs.
// A turn of T degrees a stride makes the body turn as it walks: the
// standing feet then move on arcs (gait.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "robot/body.h"

struct GaitPlan {
    std::string name;
    double duty = 0;
    std::vector<double> phase;  // a leg's, in the body's order
};

// The named gaits (tripod, ripple, wave, trot, creep) with their phases
// from the legs' mounts, or the body file's own; false with one line when
// the gait does not fit the robot.
bool PlanGait(const Body& body, const std::string& name, GaitPlan& plan, std::string& error);

struct Stride {
    double length = 0;   // S, model units
    double lift = 0;     // H
    double periodMs = 0;
    double heading = 0;  // degrees from the body's +X, counter-clockwise
    double turn = 0;     // degrees a stride
};

struct GaitFoot {
    Vec3 body{0, 0, 0};
    bool down = true;
};

// Where the leg's foot is at t ms, in the body's frame.
GaitFoot FootAt(const BodyLeg& leg, double phase, double duty, const Stride& stride, double tMs);
// The same for a leg steered to stride.heading at its last lift-off: in
// the air it goes from where its stance along swingFromHeading ended to
// where the new one begins, so that no standing foot slides when the
// heading changes.
GaitFoot SteeredFootAt(const BodyLeg& leg, double phase, double duty, const Stride& stride, double swingFromHeading,
                       double tMs);

// The frames' times over cycles periods every step ms, whole milliseconds:
// 0, step, ... and the end, cycles × period, always. Worked out one at a
// time: a count is known before anything is made.
struct GaitClock {
    int64_t periodMs = 0;
    int64_t stepMs = 0;
    int cycles = 1;

    uint64_t Frames() const;
    int64_t At(uint64_t frame) const;
    // The time from the frame before (the step before the first): what a
    // move to this frame takes; the last may be shorter than a step.
    int64_t Interval(uint64_t frame) const;
};
