// Where the drawn pose goes besides the screen: the servo controller that
// the leg file names, through a paced link that never makes the loop wait;
// for bus servos, a link that also reads where they stand.
#pragma once

#include <string>

#include "app/app_state.h"

// Opens the controller's port at start; false with a one-line error (the
// port and why) when it cannot.
bool OpenController(AppState& state, std::string& error);

// The pose now drawn has been solved: its command goes to the controller
// unless it is the one sent last. A target out of reach draws the last
// pose again, so nothing new goes out.
void SendDrawnPose(AppState& state);

// Every servo of the robot in one command for its pose: an SSC-32 group
// move, a Maestro's targets, the bus servos' goals (a Sync Write, or each
// LX-16A's move). Empty when a leg is out of reach.
std::string RobotCommand(const AppState& state);

// Hands a command to the bus link or the controller link, newest first,
// and lets it go out when pacing allows.
void SubmitCommand(AppState& state, std::string command);

// What is due on the link at the loop's turn; true when its lost or found
// state changed, so that the title must say so.
bool PollController(AppState& state);

// For the title: the protocol and port, or that the link is lost; for bus
// servos, how many answer. Empty without a controller.
std::string ControllerTitle(const AppState& state);
// When the link next has something to do, or -1.
int64_t ControllerDeadlineMs(const AppState& state);

// Nothing more is sent: the servos hold their last pose. Bus servos left
// with their torque off stay so, and standard error says it.
void CloseController(AppState& state);
