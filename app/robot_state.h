// The robot the window shows when it is opened with a body file: its legs,
// the one chosen for the front view, the body's pose over its planted feet,
// and its walk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "robot/body_path.h"
#include "robot/gait_frames.h"
#include "robot/walk_options.h"

// A walk's steering: the heading each leg stands along, the one its stance
// before had (where its swing starts), and the cycle it last lifted in. A
// leg takes a new heading only as it lifts, so that no standing foot slides.
struct LegHeadings {
    std::vector<double> stance, swingFrom;
    std::vector<int64_t> cycle;
};

struct RobotState {
    Body body;
    std::string bodyFile;
    size_t chosen = 0;             // the leg in the front view

    // Standing still: the body's pose, and where each foot is planted in
    // the world (the body's frame at rest).
    BodyPose pose;
    std::vector<Vec3> world;

    // Walking: the gait's frames from walkStartMs on, one every step.
    WalkOptions walk;
    GaitPlan plan;
    bool walking = false;
    int64_t walkStartMs = 0;
    uint64_t walkFrame = 0;        // the frame shown
    LegHeadings steering;

    // What is shown and sent: every leg solved, which feet stand, the
    // margin, and what is wrong with the pose (a leg out of reach, the
    // margin too small), empty when nothing is.
    std::vector<LegSolve> legs;
    std::vector<bool> down;
    std::optional<double> margin;
    std::string fault;
    std::string lastCommand;       // the whole robot's command last sent

    // R records the robot's motion, P plays it (or the --play body path).
    bool recording = false;
    int64_t recordStartMs = 0;
    std::vector<BodyPathRow> recorded;
    std::vector<BodyPathRow> playRows;
    bool playing = false;
    int64_t playStartMs = 0;
    int64_t playShownMs = 0;       // when the frame shown was due
};
