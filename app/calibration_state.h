// Where a calibration in the window stands (app/calibration.h runs it).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "controller/servo_fit.h"

// A fit accepted for one joint and not yet written into the leg file.
struct AcceptedFit {
    ServoSetting fitted;
    std::optional<JointRange> range;  // inside its stops, once both are marked
};

struct Calibration {
    bool active = false;
    Joint joint = kYawJoint;
    int value = 0;  // what the selected servo is sent: microseconds, or its position units
    std::vector<CalibrationMark> marks;     // at the first, then the second reference angle
    std::optional<ServoSetting> fitted;     // from the two marks, to accept or redo
    bool accepted = false;
    std::optional<int> smallStop, largeStop;
    std::optional<JointRange> range;        // inside the stops, or what the controller takes
    bool narrowed = false;                  // the fit left the controller part of the range
    bool unsaved = false;                   // accepted numbers not yet in the file
    // Every joint's accepted fit not yet saved, kept when Tab selects
    // another joint, so that S writes them all.
    std::array<std::optional<AcceptedFit>, kJointCount> acceptedFits;
    // The servos' numbers as the file gives them, to drive with again when
    // the unsaved fits are discarded.
    std::array<std::optional<ServoSetting>, kJointCount> fileServos;
    bool leaving = false;                   // asked once whether to leave them
    bool cloudStale = false;                // saved: the cloud follows the file's new limits
    std::string saved;                      // what the last save said, kept after leaving
    std::string note;                       // what the title says
};
