// tavrin-ik --body with the example robots: the pose line, the gait in every
// format against its CSV (the header built for an ATmega328P and played on a
// simulated one), and the refusals.
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/footpath/temp_files.h"
#include "tests/support/avr_sketch.h"
#include "tests/support/tool_run.h"

namespace {

const std::string kHexapod = std::string("--body '") + TAVRIN_SOURCE_DIR "/bodies/hexapod.toml' ";
const std::string kQuadruped = std::string("--body '") + TAVRIN_SOURCE_DIR "/bodies/quadruped.toml' ";
const std::string kTripod = "gait --gait tripod --stride 60 --lift 30 --period 1000 --step 50";

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The servo values of each CSV row (the columns named _us or _pos), joined
// with commas, a line a frame.
std::string CsvValues(const std::string& csv) {
    const std::vector<std::string> lines = Split(csv, '\n');
    const std::vector<std::string> header = Split(lines[0], ',');
    std::string values;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::vector<std::string> cells = Split(lines[i], ',');
        std::string row;
        for (size_t c = 0; c < header.size(); ++c) {
            const std::string& name = header[c];
            if (name.size() > 3 && (name.substr(name.size() - 3) == "_us" || name.substr(name.size() - 4) == "_pos")) {
                row += (row.empty() ? "" : ",") + cells[c];
            }
        }
        values += row + "\n";
    }
    return values;
}

TEST(BodyCommandTest, PoseGivesEveryLegAndTheMargin) {
    ToolRun r = RunTool(kQuadruped + "pose");
    ASSERT_EQ(0, r.status) << r.err;
    // Feet at (+-120, +-110) about the centre of mass: 110 to the nearest side.
    EXPECT_EQ(0u, r.out.find("{\"legs\":[{\"name\":\"lf\",\"world\":[120,110,-200],\"target\":[55,200,0],"
                             "\"deg\":[90,50,108],\"foot\":[55,"))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find("],\"margin\":110}\n")) << r.out;
    // Shifted forward past the hind legs' reach: exit 3, one line naming the leg.
    r = RunTool(kQuadruped + "pose --shift 200,0,0");
    EXPECT_EQ(3, r.status);
    EXPECT_NE(std::string::npos, r.out.find("\"deg\":null,\"foot\":null,\"us\":null")) << r.out;
    EXPECT_EQ(0u, r.err.find("tavrin-ik: leg lf cannot reach its foot at [")) << r.err;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
}

TEST(BodyCommandTest, Ssc32AndMaestroCarryTheCsvsValues) {
    ToolRun csv = RunTool(kHexapod + kTripod);
    ASSERT_EQ(0, csv.status) << csv.err;
    EXPECT_EQ(0u, csv.out.find("t_ms,lf_yaw,lf_hip,lf_knee,lf_yaw_us,lf_hip_us,lf_knee_us,lm_yaw,")) << csv.out;
    const std::string values = CsvValues(csv.out);
    EXPECT_EQ(22u, Split(values, '\n').size()) << "21 frames: 0 to 1000 ms every 50";
    ToolRun ssc32 = RunTool(kHexapod + kTripod + " --format ssc32");
    ASSERT_EQ(0, ssc32.status) << ssc32.err;
    std::string sent;
    for (const std::string& move : Split(ssc32.out, '\r')) {
        if (move.empty()) continue;
        EXPECT_EQ("T50", move.substr(move.rfind('T'))) << move;
        std::string row;
        for (int channel = 0; channel < 18; ++channel) {
            const std::string key = "#" + std::to_string(channel) + "P";
            const size_t at = move.find(key);
            ASSERT_NE(std::string::npos, at) << move;
            const size_t end = move.find_first_of("#T", at + 1);
            row += (channel ? "," : "") + move.substr(at + key.size(), end - at - key.size());
        }
        sent += row + "\n";
    }
    EXPECT_EQ(values, sent);

    // The same robot on a Maestro: the frames in a loop, quarter-microseconds.
    const std::string maestroBody = WriteTempFile(
        "maestro.toml", ReadFile(TAVRIN_SOURCE_DIR "/bodies/hexapod.toml").replace(
                            ReadFile(TAVRIN_SOURCE_DIR "/bodies/hexapod.toml").find("\"ssc32\""), 7, "\"maestro\""));
    ToolRun script = RunTool("--body " + Quoted(maestroBody) + " " + kTripod + " --format maestro");
    ASSERT_EQ(0, script.status) << script.err;
    EXPECT_NE(std::string::npos, script.err.find("the script compiles to at most ")) << script.err;
    const std::vector<std::string> lines = Split(script.out, '\n');
    std::string played;
    size_t frames = 0;
    for (const std::string& line : lines) {
        if (line.find(" servo ") == std::string::npos) continue;
        ++frames;
        std::istringstream words(line);
        std::string row, target, channel, command;
        while (words >> target >> channel >> command && command == "servo") {
            row += (row.empty() ? "" : ",") + std::to_string(std::stoi(target) / 4);
        }
        EXPECT_EQ("50", target) << "each frame waits the step: " << line;
        played += row + "\n";
    }
    EXPECT_EQ(20u, frames) << "the last frame is the first: the loop plays 20";
    EXPECT_EQ(0u, values.find(played)) << played.substr(0, 200);
    EXPECT_EQ("repeat", lines[lines.size() - 2]);
}

TEST(BodyCommandTest, TheHeaderBuildsForAnUnoAndPlaysTheCsvsFrames) {
    ToolRun header = RunTool(kHexapod + kTripod + " --format header");
    ASSERT_EQ(0, header.status) << header.err;
    EXPECT_NE(std::string::npos, header.out.find("#define TAVRIN_GAIT_SERVOS 18\n")) << header.out;
    const std::string dir = TempPath("uno");
    mkdir(dir.c_str(), 0755);
    WriteTempFile("uno/tavrin_gait.h", header.out);
    const std::string host = WriteTempFile("uno/host.c", "#include \"tavrin_gait.h\"\n"
                                                          "int main(void) { return tavrin_gait_value(0, 0) == 0 ||\n"
                                                          "    tavrin_gait_address(TAVRIN_GAIT_RR_KNEE) != 17; }\n");
    const std::string hostCpp = WriteTempFile("uno/host.cpp", ReadFile(host));
    for (const std::string& command :
         {std::string(C_COMPILER) + " -std=c99 -pedantic -Wall -Wextra -Werror -o " + Quoted(dir + "/host") + " " +
              Quoted(host),
          std::string(CXX_COMPILER) + " -std=c++11 -pedantic -fsyntax-only -Wall -Wextra -Werror " + Quoted(hostCpp)}) {
        ASSERT_EQ(0, std::system((command + " 2>&1").c_str())) << command;
    }
    EXPECT_EQ(0, std::system(Quoted(dir + "/host").c_str())) << "the first value and the last servo's channel";
    if (std::system("command -v avr-gcc >/dev/null && command -v simavr >/dev/null") != 0) {
        GTEST_SKIP() << "avr-gcc and simavr (Debian's gcc-avr, avr-libc and simavr) are not installed";
    }
    const std::string sketch =
        WriteTempFile("uno/sketch.c", AvrSketch("tavrin_gait.h", "TAVRIN_GAIT_FRAMES", "TAVRIN_GAIT_SERVOS", "tavrin_gait_value"));
    const std::string elf = dir + "/sketch.elf";
    ASSERT_EQ(0, std::system(("avr-gcc -mmcu=atmega328p -Os -std=c99 -Wall -Wextra -Werror -o " + Quoted(elf) + " " +
                              Quoted(sketch) + " 2>&1").c_str()));
    ToolRun run = RunShell("timeout 120 simavr -m atmega328p -f 16000000 " + Quoted(elf) + " >/dev/null");
    const std::string sent = UartLines(run.err);
    EXPECT_EQ(CsvValues(RunTool(kHexapod + kTripod).out), sent);
}

TEST(BodyCommandTest, AFrameThatFailsWritesNothingButJsonShowsEveryOne) {
    // A creep whose stride takes the hind feet beyond their reach.
    const std::string creep = "gait --gait creep --stride 200 --lift 30 --period 1000 --step 20";
    ToolRun csv = RunTool(kQuadruped + creep);
    EXPECT_EQ(3, csv.status);
    EXPECT_EQ("", csv.out);
    EXPECT_EQ(0u, csv.err.find("tavrin-ik: creep: at 40 ms leg lr cannot reach its foot at [")) << csv.err;
    EXPECT_NE(std::string::npos, csv.err.find("frames fail; --format json shows each); nothing written\n")) << csv.err;
    ToolRun json = RunTool(kQuadruped + creep + " --format json");
    EXPECT_EQ(3, json.status);
    EXPECT_EQ(52u, Split(json.out, '\n').size()) << "every frame, 0 to 1000 ms";
    EXPECT_NE(std::string::npos, json.out.find("\"deg\":null,\"us\":null")) << json.out.substr(0, 300);
    // A margin asked for that the trot cannot keep: two feet down are no polygon.
    ToolRun trot = RunTool(kQuadruped + "gait --gait trot --stride 40 --lift 20 --period 800 --step 20 --min-margin 5");
    EXPECT_EQ(3, trot.status);
    EXPECT_EQ("tavrin-ik: trot: at 0 ms the margin null is below the least allowed, 5 (41 frames fail; "
              "--format json shows each); nothing written\n",
              trot.err);
}

// What is not given is the window's walk: the first gait of tripod, trot
// and wave that fits, a quarter of the reach a stride, an eighth lifted,
// a second a period, a frame every 20 ms.
TEST(BodyCommandTest, GaitDefaultsAreSpelledOut) {
    const struct {
        std::string body, defaults, given;
    } cases[] = {
        {kHexapod, "gait --format json", "gait --gait tripod --stride 52 --lift 26 --period 1000 --step 20 --format json"},
        {kQuadruped, "gait --period 800", "gait --gait trot --stride 75 --lift 37 --period 800 --step 20"},
    };
    for (const auto& c : cases) {
        const ToolRun defaults = RunTool(c.body + c.defaults), given = RunTool(c.body + c.given);
        ASSERT_EQ(0, defaults.status) << c.defaults << ": " << defaults.err;
        EXPECT_EQ(given.out, defaults.out) << c.defaults;
    }
}

TEST(BodyCommandTest, BadArgumentsAndBodiesAreOneLineAndExitTwo) {
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {kQuadruped + "gait --gait tripod --stride 60 --lift 30 --period 1000 --step 20",
         "tripod needs 3 legs a side (this robot has 2 left, 2 right): give its phases in the body file, "
         "[gait.tripod] phase = {LEG = 0.5, ...}"},
        {kQuadruped + "gait --gait trot --stride 60 --lift 30 --period 0 --step 20",
         "--period must be whole milliseconds from 1 to 3600000, not '0'"},
        {kQuadruped + "gait --gait trot --stride 60 --lift 30 --period 800 --step 12.5",
         "--step must be whole milliseconds from 1 to 3600000, not '12.5'"},
        {kHexapod + "gait --gait tripod --stride 60 --lift 30 --period 1000000 --step 70000 --format ssc32",
         "--format ssc32 moves take at most 65535 ms: a --step of 70000 is longer"},
        {kQuadruped + "gait --gait trot --stride 60 --lift 30 --period 800 --step 20 --gait",
         "'--gait' needs a value"},
        {kQuadruped + "gait --gait trot --stride 60 --lift 30 --period 800 --step 20 --format ssc32",
         "--format ssc32 is for an ssc32 [controller], not sts"},
        {kQuadruped + "gait --gait trot --stride 60 --lift 30 --period 800 --step 20 --format xml",
         "--format must be json, csv, ssc32, header or maestro, not 'xml'"},
        {kQuadruped + "pose --tilt 1,2", "--tilt needs three numbers with commas, such as 5,0,0"},
        {kQuadruped + "walk", "--body takes pose, gait, path or urdf, not 'walk'"},
        {kHexapod + kTripod + " --cycles 100000 --step 1 --period 3600000",
         "the output would be 360000000001 frames, about 86.4 TB; above 100000000 frames or 2 GB, --yes-large "
         "writes it"},
    };
    for (const auto& c : cases) {
        ToolRun r = RunTool(c.args);
        EXPECT_EQ(2, r.status) << c.args;
        EXPECT_EQ("tavrin-ik: " + c.message + " (see tavrin-ik --help)\n", r.err) << c.args;
        EXPECT_EQ("", r.out);
    }
    const std::string bad = WriteTempFile("bad.toml", "[leg.a]\nmount = [0, 1, 0]\nstance = [1, 2, 0]\n");
    ToolRun r = RunTool("--body " + Quoted(bad) + " pose");
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("tavrin-ik: " + bad + ":1: a robot has 2 to 8 legs, not 1\n", r.err);
}

TEST(BodyCommandTest, AFailedWriteExitsWithOne) {
    ToolRun r = RunShell("'" TAVRIN_IK_PATH "' " + kHexapod + kTripod + " > /dev/full");
    EXPECT_EQ(1, r.status);
}

}  // namespace
