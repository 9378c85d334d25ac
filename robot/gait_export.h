// A gait's frames written out: JSON (one line a frame, every leg's foot,
// target, degrees and servo values, and the margin), CSV (each leg's degrees
// and servo values), SSC-32 group moves of every channel of the robot, or a
// C header of the servo values for the robot's own board, or a Maestro
// script that plays the frames over and over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "robot/gait_frames.h"
#include "text/output_buffer.h"

enum class GaitFormat { Json, Csv, Ssc32, Header, Maestro };

struct GaitExport {
    GaitFormat format = GaitFormat::Csv;
    std::string bodyFile;  // named in the header's and the script's opening comment
    std::string command = "gait";  // the tavrin-ik command that made it, named there too
};

// Every frame of the clock, in the format. Stops at the first write that
// fails (the caller reports the output).
void WriteGait(const FrameSource& frames, const GaitClock& clock, const GaitExport& how, OutputBuffer& out);

// The most bytes the Maestro script of these frames compiles to: every
// number at most 3 bytes (a command byte and two of value; 2 up to 255),
// every command 1, the loop 3, as the Maestro's guide gives them. The
// compiler packs runs of numbers tighter, so the script is often smaller.
constexpr int kMicroMaestroScriptBytes = 1024;
constexpr int kMiniMaestroScriptBytes = 8192;
// A motion that plays once (loop false) writes its last frame too.
uint64_t MaestroScriptBytes(const Body& body, const GaitClock& clock, bool loop = true);

// A Maestro's script numbers are 16-bit and signed: the largest target (in
// quarter-microseconds) and delay (ms) it can hold.
constexpr int64_t kMaestroLargestNumber = 32767;
// The largest value any of the robot's servos may be sent.
int LargestServoValue(const Body& body);

// The servos of the robot with a channel or id, each leg's in joint order:
// what every SSC-32 line, CSV row and header frame holds, in this order.
struct RobotServo {
    size_t leg;
    Joint joint;
    int address;
};
std::vector<RobotServo> RobotServos(const Body& body);
