// Recording the robot's motion (R) as a body path, and playing one back
// (P): every leg's foot target with its time, as the one leg's path does
// for a leg.
#pragma once

#include <string>

#include "app/app_state.h"

// R: starts a recording at the robot's pose, or stops it and saves it to
// --record's file or a dated one. A recording whose save failed is kept:
// R tries again, Backspace lets it go.
void ToggleRobotRecording(AppState& state);
void DiscardRobotRecording(AppState& state);
// The robot moved: a row for the recording, when one runs.
void RecordRobot(AppState& state);
// The window closes: a recording running or unsaved is saved.
void SaveRobotRecordingAtExit(AppState& state);

// P: plays the last recording, or else the --play body path.
void StartRobotPlayback(AppState& state);
void StopRobotPlayback(AppState& state);
// The robot at this turn of the loop's time; true when it moved.
bool AdvanceRobotPlayback(AppState& state);
// When the played robot next moves, or -1.
int64_t NextRobotPlaybackMs(const AppState& state);

// Reads --play's body path for the robot; false with one line.
bool LoadRobotPlayFile(AppState& state, const std::string& path, std::string& error);
