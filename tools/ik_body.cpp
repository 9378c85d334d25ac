// tavrin-ik --body FILE pose and gait: the robot posed over planted feet,
// and a gait sampled, every leg of every sample solved and checked, then
// written as JSON, CSV or SSC-32 group moves.
#include "tools/ik_body.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "controller/commands.h"
#include "robot/body_file.h"
#include "robot/body_path.h"
#include "robot/gait_defaults.h"
#include "robot/walk_options.h"
#include "robot/gait_export.h"
#include "robot/robot_pose.h"
#include "text/number_text.h"
#include "text/output_buffer.h"
#include "text/quote.h"
#include "tools/exit_status.h"
#include "tools/ik_solve_line.h"
#include "tools/ik_urdf.h"
#include "tools/large_output.h"

namespace {

int Refuse(const std::string& message) {
    std::fprintf(stderr, "tavrin-ik: %s (see tavrin-ik --help)\n", message.c_str());
    return kUsageError;
}

// "X,Y,Z" (count numbers), each finite.
bool ReadList(const char* text, size_t count, std::vector<double>& values) {
    values.clear();
    const char* begin = text;
    for (;;) {
        const char* end = std::strchr(begin, ',');
        if (!end) end = begin + std::strlen(begin);
        double v = 0;
        if (ReadDoubleText(begin, end, v) != NumberText::Number || !(std::fabs(v) < 1e9)) return false;
        values.push_back(v);
        if (*end == '\0') break;
        begin = end + 1;
    }
    return values.size() == count;
}

std::string Ints(const std::vector<int>& values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
    return text + "]";
}


// The JSON of one leg's solve: its degrees, foot and servo values, or nulls.
std::string SolvedFields(const LegSolve& s) {
    if (!s.reached) return ",\"deg\":null,\"foot\":null,\"us\":null";
    return ",\"deg\":" + Ints({s.deg[0], s.deg[1], s.deg[2]}) + ",\"foot\":" + PointText(s.foot) +
           ",\"us\":" + Ints(s.values);
}

int Pose(const Body& body, int argc, char** argv) {
    BodyPose pose;
    std::vector<double> values;
    for (int i = 0; i < argc; i += 2) {
        const bool shift = std::strcmp(argv[i], "--shift") == 0, tilt = std::strcmp(argv[i], "--tilt") == 0;
        if (!shift && !tilt) return Refuse("pose takes --shift X,Y,Z and --tilt ROLL,PITCH,YAW, not " + Quote(argv[i]));
        if (i + 1 >= argc || !ReadList(argv[i + 1], 3, values)) {
            return Refuse(std::string(argv[i]) + " needs three numbers with commas, such as " +
                          (shift ? "0,0,10" : "5,0,0"));
        }
        (shift ? pose.shift : pose.tilt) = {values[0], values[1], values[2]};
    }
    const PoseSolve solve = SolvePose(body, pose);
    std::string line = "{\"legs\":[";
    const LegSolve* unreached = nullptr;
    const BodyLeg* unreachedLeg = nullptr;
    for (size_t i = 0; i < body.legs.size(); ++i) {
        const LegSolve& s = solve.legs[i];
        if (!s.reached && !unreached) {
            unreached = &s;
            unreachedLeg = &body.legs[i];
        }
        line += std::string(i ? "," : "") + "{\"name\":\"" + body.legs[i].name + "\",\"world\":" +
                PointText(solve.world[i]) + ",\"target\":" + TargetText(s.target) + SolvedFields(s) + "}";
    }
    line += "],\"margin\":" + MarginText(solve.margin) + "}\n";
    std::fputs(line.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return kWriteError;
    if (unreached) {
        std::fprintf(stderr, "tavrin-ik: leg %s cannot reach its foot at %s in its frame\n", unreachedLeg->name.c_str(),
                     TargetText(unreached->target).c_str());
        return kOutOfReach;
    }
    return 0;
}

bool ReadFormat(const std::string& value, GaitFormat& format) {
    static const struct {
        const char* name;
        GaitFormat format;
    } kFormats[] = {{"json", GaitFormat::Json}, {"csv", GaitFormat::Csv}, {"ssc32", GaitFormat::Ssc32},
                    {"header", GaitFormat::Header}, {"maestro", GaitFormat::Maestro}};
    for (const auto& f : kFormats) {
        if (value == f.name) {
            format = f.format;
            return true;
        }
    }
    return false;
}

struct GaitOptions {
    WalkOptions walk;
    int cycles = 1;
    GaitFormat format = GaitFormat::Csv;
    bool yesLarge = false;
};

// Options not given keep the defaults the window's G walks with.
bool ReadGaitOptions(const Body& body, int argc, char** argv, GaitOptions& o, std::string& error) {
    o.walk = DefaultWalk(body);
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == kYesLargeOption) {
            o.yesLarge = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = Quote(option) + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (IsWalkOption(option)) {
            if (!ReadWalkOption(option, value, o.walk, error)) return false;
        } else if (option == "--cycles") {
            if (!ReadWholeNumber(value, 1, 100000, o.cycles)) {
                error = "--cycles must be a whole number from 1 to 100000, not " + Quote(value);
                return false;
            }
        } else if (option == "--format") {
            if (!ReadFormat(value, o.format)) {
                error = "--format must be json, csv, ssc32, header or maestro, not " + Quote(value);
                return false;
            }
        } else {
            error = "unknown option: " + Quote(option);
            return false;
        }
    }
    return CheckWalk(o.walk, error);
}

// Said before the script is written: whether a Maestro's script memory
// holds it.
void SayScriptSize(uint64_t bytes) {
    const std::string size = "the script compiles to at most " + std::to_string(bytes) + " bytes";
    if (bytes <= kMicroMaestroScriptBytes) {
        std::fprintf(stderr, "tavrin-ik: %s: it fits every Maestro (the Micro Maestro holds %d)\n", size.c_str(),
                     kMicroMaestroScriptBytes);
    } else if (bytes <= kMiniMaestroScriptBytes) {
        std::fprintf(stderr, "tavrin-ik: %s: more than the Micro Maestro's %d, within the Mini Maestro's %d\n",
                     size.c_str(), kMicroMaestroScriptBytes, kMiniMaestroScriptBytes);
    } else {
        std::fprintf(stderr, "tavrin-ik: %s: more than the %d of the largest Maestro unless its compiler packs it "
                             "tighter; a longer --step makes it smaller\n", size.c_str(), kMiniMaestroScriptBytes);
    }
}

// What the frames' format needs of the robot and its board, said before
// anything is written; empty when nothing is wrong.
std::string FormatRefusal(const Body& body, GaitFormat format, int stepMs) {
    const bool needsServos = format == GaitFormat::Ssc32 || format == GaitFormat::Header || format == GaitFormat::Maestro;
    if (needsServos && RobotServos(body).empty()) {
        return "this format needs servos: give each leg's [leg.NAME.servo.JOINT] a channel or id";
    }
    if (format == GaitFormat::Ssc32 && body.controller && body.controller->protocol != Protocol::Ssc32) {
        return std::string("--format ssc32 is for an ssc32 [controller], not ") + ProtocolName(body.controller->protocol);
    }
    if (format == GaitFormat::Maestro && body.controller && body.controller->protocol != Protocol::Maestro) {
        return std::string("--format maestro is for a maestro [controller], not ") +
               ProtocolName(body.controller->protocol);
    }
    // What the boards' commands can hold: an SSC-32 move's time, a Maestro
    // script's 16-bit numbers.
    if (format == GaitFormat::Ssc32 && stepMs > 65535) {
        return "--format ssc32 moves take at most 65535 ms: a --step of " + std::to_string(stepMs) + " is longer";
    }
    if (format == GaitFormat::Maestro && stepMs > kMaestroLargestNumber) {
        return "a Maestro script's delay is at most 32767 ms: a --step of " + std::to_string(stepMs) + " is longer";
    }
    if (format == GaitFormat::Maestro && 4 * static_cast<int64_t>(LargestServoValue(body)) > kMaestroLargestNumber) {
        return "a Maestro script's target is at most 32767 quarter-microseconds: a pulse of " +
               std::to_string(LargestServoValue(body)) + " us is longer";
    }
    return {};
}

struct FramesExport {
    GaitFormat format = GaitFormat::Csv;
    bool yesLarge = false;
    GaitExport how;
    std::string what;  // named in the one-line faults: the gait, or the path file
};

// Every frame is checked before the first byte goes out: frames with a leg
// out of reach or below the margin write nothing, but as JSON, which
// reports every frame.
int ExportFrames(const Body& body, const FrameSource& frames, const GaitClock& clock, const FramesExport& e) {
    const std::string refusal = FormatRefusal(body, e.format, static_cast<int>(clock.stepMs));
    if (!refusal.empty()) return Refuse(refusal);
    const std::string large = LargeOutputRefusal(clock.Frames(), "frames", 40.0 * body.legs.size(), e.yesLarge);
    if (!large.empty()) return Refuse(large);
    std::string firstFault;
    size_t faults = 0;
    for (uint64_t k = 0; k < clock.Frames(); ++k) {
        const GaitFrame f = frames.At(static_cast<double>(clock.At(k)));
        if (f.fault.empty()) continue;
        if (faults++ == 0) firstFault = "at " + DoubleText(f.t) + " ms " + f.fault;
    }
    const std::string more =
        faults > 1 ? " (" + std::to_string(faults) + " frames fail; --format json shows each)" : std::string();
    if (faults > 0 && e.format != GaitFormat::Json) {
        std::fprintf(stderr, "tavrin-ik: %s: %s%s; nothing written\n", e.what.c_str(), firstFault.c_str(), more.c_str());
        return kOutOfReach;
    }
    if (e.format == GaitFormat::Maestro) SayScriptSize(MaestroScriptBytes(body, clock, frames.Periodic()));
    OutputBuffer out(stdout);
    WriteGait(frames, clock, e.how, out);
    if (!out.Flush()) return kWriteError;
    if (faults > 0) {
        std::fprintf(stderr, "tavrin-ik: %s: %s%s\n", e.what.c_str(), firstFault.c_str(), more.c_str());
        return kOutOfReach;
    }
    return 0;
}

int Gait(const Body& body, const char* bodyFile, int argc, char** argv) {
    GaitOptions o;
    std::string error;
    if (!ReadGaitOptions(body, argc, argv, o, error)) return Refuse(error);
    GaitPlan plan;
    if (!PlanGait(body, o.walk.gait, plan, error)) return Refuse(error);
    const GaitClock clock{o.walk.periodMs, o.walk.stepMs, o.cycles};
    const GaitFrames frames(body, plan, o.walk.stride, o.walk.minMargin);
    return ExportFrames(body, frames, clock, FramesExport{o.format, o.yesLarge, GaitExport{o.format, bodyFile}, o.walk.gait});
}

// A recorded body path as frames every --step ms: path FILE [--step MS]
// [--min-margin M] [--format F] [--yes-large].
int Path(const Body& body, const char* bodyFile, int argc, char** argv) {
    if (argc < 1 || argv[0][0] == '-') return Refuse("path needs the body path's FILE (what R records with --body)");
    const std::string file = argv[0];
    int stepMs = kDefaultGaitStepMs;
    std::optional<double> minMargin = body.minMargin;
    FramesExport e;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == kYesLargeOption) {
            e.yesLarge = true;
            continue;
        }
        if (i + 1 >= argc) return Refuse(Quote(option) + " needs a value");
        const std::string value = argv[++i];
        std::vector<double> v;
        if (option == "--step") {
            if (!ReadWholeNumber(value, 1, 3600000, stepMs)) {
                return Refuse("--step must be whole milliseconds from 1 to 3600000, not " + Quote(value));
            }
        } else if (option == "--min-margin") {
            if (!ReadList(value.c_str(), 1, v)) return Refuse("--min-margin must be a distance in model units, not " + Quote(value));
            minMargin = v[0];
        } else if (option == "--format") {
            if (!ReadFormat(value, e.format)) {
                return Refuse("--format must be json, csv, ssc32, header or maestro, not " + Quote(value));
            }
        } else {
            return Refuse("unknown option: " + Quote(option));
        }
    }
    std::vector<BodyPathRow> rows;
    std::string error;
    // Rows are held whole: ten million of six legs are some 800 MB.
    if (!ReadBodyPathFile(file, body, rows, error, 10000000)) {
        std::fprintf(stderr, "tavrin-ik: %s\n", error.c_str());
        return kUsageError;
    }
    const BodyPathFrames frames(body, rows, minMargin, file);
    const GaitClock clock{frames.EndMs(), stepMs, 1};
    e.how = GaitExport{e.format, bodyFile, "path"};
    e.what = file;
    return ExportFrames(body, frames, clock, e);
}

}  // namespace

int RunBodyCommand(const char* bodyFile, int argc, char** argv) {
    Body body;
    std::string error;
    if (!ReadBodyFile(bodyFile, body, error)) {
        std::fprintf(stderr, "tavrin-ik: %s\n", error.c_str());
        return kUsageError;
    }
    if (argc < 1) return Refuse("missing command: pose, gait, path or urdf");
    const std::string command = argv[0];
    if (command == "pose") return Pose(body, argc - 1, argv + 1);
    if (command == "gait") return Gait(body, bodyFile, argc - 1, argv + 1);
    if (command == "path") return Path(body, bodyFile, argc - 1, argv + 1);
    if (command == "urdf") return RunUrdf(body, bodyFile, argc - 1, argv + 1);
    return Refuse("--body takes pose, gait, path or urdf, not " + Quote(argv[0]));
}
