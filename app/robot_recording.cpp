// The robot's motion recorded and played back.
#include "app/robot_recording.h"

#include <cmath>
#include <cstdio>

#include "app/motion.h"
#include "app/robot_motion.h"

namespace {

// A played body path is held whole: a million rows of six legs are 80 MB.
const size_t kMostPlayRows = 1000000;
// A playing motion moves the robot at most once a frame of a 60 Hz screen.
const int64_t kPlaybackFrameMs = 16;

// A row of the feet now; one that moves no foot is left out, but for the
// last, which holds the pose until the recording stops.
void AddRow(RobotState& robot, int64_t nowMs, bool last = false) {
    BodyPathRow row;
    // A clock that steps back gives the row the time of the one before.
    const int64_t t = nowMs - robot.recordStartMs;
    row.tMs = robot.recorded.empty() ? 0.0 : std::max(robot.recorded.back().tMs, static_cast<double>(t));
    for (const LegSolve& leg : robot.legs) row.feet.push_back(leg.target);
    if (!last && !robot.recorded.empty() && robot.recorded.back().feet == row.feet) return;
    robot.recorded.push_back(std::move(row));
}

bool SaveRecording(AppState& state, std::string& error) {
    RobotState& robot = *state.robot;
    const std::string file = FileForRecording(state);
    if (WriteBodyPathFile(file, robot.body, robot.recorded, error)) {
        state.recordingUnsaved = false;
        state.pathNote = "saved " + file + " (" + std::to_string(robot.recorded.size()) + " rows)";
        return true;
    }
    state.recordingUnsaved = true;
    state.pathNote = "not saved: " + error + "; R tries again, Backspace discards";
    return false;
}

void ShowPlayedFrame(RobotState& robot, const GaitFrame& frame) {
    robot.pose = BodyPose{};
    robot.legs = frame.legs;
    robot.down.assign(frame.legs.size(), true);
    for (size_t i = 0; i < frame.legs.size(); ++i) robot.world[i] = frame.legs[i].body;
    robot.margin = frame.margin;
    robot.fault = frame.fault;
}

}  // namespace

void ToggleRobotRecording(AppState& state) {
    RobotState& robot = *state.robot;
    std::string error;
    if (robot.recording) {
        AddRow(robot, state.Now(), true);
        robot.recording = false;
        SaveRecording(state, error);
        return;
    }
    if (state.recordingUnsaved) {
        SaveRecording(state, error);
        return;
    }
    robot.playing = false;
    robot.recording = true;
    robot.recordStartMs = state.Now();
    robot.recorded.clear();
    AddRow(robot, robot.recordStartMs);
    state.pathNote = "recording";
}

void DiscardRobotRecording(AppState& state) {
    if (!state.recordingUnsaved || state.robot->recording) return;
    state.recordingUnsaved = false;
    state.pathNote = "recording discarded";
}

void RecordRobot(AppState& state) {
    if (state.robot->recording) AddRow(*state.robot, state.Now());
}

void SaveRobotRecordingAtExit(AppState& state) {
    RobotState& robot = *state.robot;
    if (robot.recording) {
        AddRow(robot, state.Now(), true);
        robot.recording = false;
    } else if (!state.recordingUnsaved) {
        return;
    }
    std::string error;
    if (SaveRecording(state, error)) {
        std::fprintf(stderr, "tavrin: the recording was %s\n", state.pathNote.c_str());
    } else {
        std::fprintf(stderr, "tavrin: the recording could not be saved: %s\n", error.c_str());
    }
}

void StartRobotPlayback(AppState& state) {
    RobotState& robot = *state.robot;
    if (robot.recording) return;
    if (!robot.recorded.empty()) robot.playRows = robot.recorded;
    if (robot.playRows.empty()) {
        state.pathNote = "nothing to play: R records, --play FILE loads a body path";
        return;
    }
    StopWalking(robot);
    robot.playing = true;
    robot.playStartMs = robot.playShownMs = state.Now();
    ShowPlayedFrame(robot, FrameAtTargets(robot.body, robot.playRows.front().feet, robot.walk.minMargin));
    state.pathNote = "playing";
}

void StopRobotPlayback(AppState& state) {
    if (!state.robot->playing) return;
    state.robot->playing = false;
    state.pathNote.clear();
}

bool AdvanceRobotPlayback(AppState& state) {
    RobotState& robot = *state.robot;
    if (!robot.playing) return false;
    const int64_t now = state.Now();
    const double t = static_cast<double>(now - robot.playStartMs);
    const bool ended = t >= robot.playRows.back().tMs;
    // At most a frame of a 60 Hz screen, and the last row when it is due.
    if (!ended && now - robot.playShownMs < kPlaybackFrameMs) return false;
    robot.playShownMs = now;
    const std::vector<FootTarget> feet = FeetAt(robot.playRows, t);
    if (ended) StopRobotPlayback(state);
    // A turn of the loop that finds the feet where they are (a hold, or
    // within the same millisecond) draws nothing again.
    bool moved = false;
    for (size_t i = 0; i < feet.size() && !moved; ++i) moved = feet[i] != robot.legs[i].target;
    if (!moved) return ended;
    ShowPlayedFrame(robot, FrameAtTargets(robot.body, feet, robot.walk.minMargin));
    return true;
}

int64_t NextRobotPlaybackMs(const AppState& state) {
    const RobotState& robot = *state.robot;
    if (!robot.playing) return -1;
    const int64_t now = state.Now();
    // Whole ms on the clock, rounded up so that the last wake is not early.
    const int64_t end = robot.playStartMs + static_cast<int64_t>(std::ceil(robot.playRows.back().tMs));
    return std::max(robot.playStartMs, std::min(std::max(now, robot.playShownMs + kPlaybackFrameMs), end));
}

bool LoadRobotPlayFile(AppState& state, const std::string& path, std::string& error) {
    return ReadBodyPathFile(path, state.robot->body, state.robot->playRows, error, kMostPlayRows);
}
