// tavrin-ik's commands for serial bus servos, which answer:
//   read   each joint's present position, in its servo's units, servo
//          degrees and model degrees, and the foot's position there
//   probe  which of the leg's servo ids answer (--baud auto: at which of
//          the protocol's rates); --scan: every id at every rate
#pragma once

#include "controller/controller_settings.h"
#include "legfile/leg_file.h"

// One JSON line each; exit 0, or 1 when no servo answered, or 2 when the
// port cannot be opened.
int BusRead(const LegSetup& setup, const ControllerSettings& settings);
// With no answer, standard error says what to check.
int BusProbe(const LegSetup& setup, ControllerSettings settings, bool autoBaud);
// Every id at every rate of the protocol, or at the settings' rate alone.
int BusScan(const ControllerSettings& settings, bool everyRate);
