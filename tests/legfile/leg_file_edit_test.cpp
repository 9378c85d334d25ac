// New numbers written into the user's own leg file: only the values that
// change, in place, the rest byte for byte; the old file kept as .bak; a
// folder that cannot be written refused with one line and nothing lost.
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "legfile/leg_file.h"
#include "legfile/leg_file_edit.h"
#include "tests/support/scratch_file.h"

namespace {

// Comments everywhere, odd spacing, keys out of the usual order, a table
// nobody asked about, and Windows line endings in the middle.
const char kUsersLeg[] =
    "# my leg, measured 2026-12-01\n"
    "upper = 40\n"
    "lower   =   65   # knee to foot\n"
    "\n"
    "[ hip ]\n"
    "max=170\n"
    "min = 10 # the frame is in the way below\n"
    "\n"
    "[servo.hip]\r\n"
    "channel = 1\r\n"
    "pulse =   [ 600 , 2400 ]   # guessed\r\n"
    "invert = false\r\n"
    "\n"
    "[knee]\n"
    "min = 20\n"
    "max = 160\n";

TEST(LegFileEditTest, OnlyTheChangedValuesChangeByteForByte) {
    LegDescription before;
    std::string error;
    ASSERT_TRUE(ParseLegText(kUsersLeg, "mine.toml", before, error)) << error;
    ServoSetting fitted = *before.servos[kHipJoint];
    fitted.valueAtZero = 512;
    fitted.valueAtFull = 2491;
    fitted.invert = true;
    const JointRange range{12, 170};
    const std::vector<LegFileChange> changes = CalibrationChanges(before, kHipJoint, fitted, &range);
    ASSERT_EQ(3u, changes.size()) << "pulse, invert and min; the offset (0 when left out) and max stay";
    std::string edited;
    ASSERT_TRUE(EditLegText(kUsersLeg, changes, edited, error)) << error;
    EXPECT_EQ("# my leg, measured 2026-12-01\n"
              "upper = 40\n"
              "lower   =   65   # knee to foot\n"
              "\n"
              "[ hip ]\n"
              "max=170\n"
              "min = 12 # the frame is in the way below\n"
              "\n"
              "[servo.hip]\r\n"
              "channel = 1\r\n"
              "pulse =   [512, 2491]   # guessed\r\n"
              "invert = true\r\n"
              "\n"
              "[knee]\n"
              "min = 20\n"
              "max = 160\n",
              edited);
    LegDescription after;
    ASSERT_TRUE(ParseLegText(edited, "mine.toml", after, error)) << error;
    EXPECT_EQ(512, after.servos[kHipJoint]->valueAtZero);
    EXPECT_TRUE(after.servos[kHipJoint]->invert);
    EXPECT_EQ(12, after.ranges[kHipJoint].min);
    EXPECT_EQ(1, *after.servos[kHipJoint]->address);
}

TEST(LegFileEditTest, MissingTablesAndKeysAreAddedAtTheirEnd) {
    const std::string text = "upper = 40\nlower = 65\n[yaw]\nmin = 30 # stop\n\n# the rest later";
    LegDescription before;
    std::string error;
    ASSERT_TRUE(ParseLegText(text, "new.toml", before, error)) << error;
    ServoSetting fitted;
    fitted.valueAtZero = 700;
    fitted.valueAtFull = 2300;
    const JointRange range{40, 140};
    std::string edited;
    ASSERT_TRUE(EditLegText(text, CalibrationChanges(before, kYawJoint, fitted, &range), edited, error)) << error;
    EXPECT_EQ("upper = 40\nlower = 65\n[yaw]\nmin = 40 # stop\nmax = 140\n\n# the rest later\n"
              "\n[servo.yaw]\npulse = [700, 2300]\ninvert = false\noffset = 0\n",
              edited);
}

TEST(LegFileEditTest, ALayoutThatCannotTakeTheChangeIsRefused) {
    const struct {
        std::string text;
        const char* error;
    } rows[] = {
        {"[servo.hip]\npulse = [\n  600,\n  2400,\n]\n",
         "cannot replace the value of servo.hip.pulse in place: it goes on past its line"},
        {"servo.hip.pulse = [600, 2400]\n", "cannot place the new values in this file's layout ("},
    };
    for (const auto& r : rows) {
        std::string edited, error;
        EXPECT_FALSE(EditLegText(r.text, {{"servo.hip", "pulse", "[500, 2500]"}}, edited, error)) << r.text;
        EXPECT_EQ(0u, error.rfind(r.error, 0)) << error;
    }
}

TEST(LegFileEditTest, WritingKeepsTheOldFileAndFailsWithoutLosingIt) {
    const std::string path = ScratchFile("calibrated", ".toml", kUsersLeg);
    std::string error;
    ASSERT_TRUE(WriteLegFileChanges(path, {{"servo.hip", "pulse", "[512, 2491]"}}, error)) << error;
    EXPECT_EQ(kUsersLeg, ReadFile(path + ".bak"));
    EXPECT_NE(std::string::npos, ReadFile(path).find("pulse =   [512, 2491]   # guessed"));

    // Where the old file cannot be kept (a folder in the way of the .bak,
    // as a read-only folder would be for anyone but root): one line, the
    // file as it was.
    const std::string blocked = ScratchFile("blocked", ".toml", kUsersLeg);
    ASSERT_TRUE(std::filesystem::create_directories(blocked + ".bak"));
    ScratchFile("blocked.toml.bak/inside", "", "x");
    EXPECT_FALSE(WriteLegFileChanges(blocked, {{"servo.hip", "pulse", "[1, 2]"}}, error));
    EXPECT_EQ(0u, error.rfind(blocked + ": cannot write the leg file: renaming ", 0)) << error;
    EXPECT_EQ(kUsersLeg, ReadFile(blocked));

#ifndef _WIN32
    // A folder that cannot be written, for a user it stops.
    if (geteuid() != 0) {
        const std::string folder = ScratchPath("readonly");
        std::filesystem::create_directories(folder);
        const std::string locked = folder + "/leg.toml";
        std::FILE* f = std::fopen(locked.c_str(), "wb");
        std::fputs(kUsersLeg, f);
        std::fclose(f);
        chmod(folder.c_str(), 0555);
        EXPECT_FALSE(WriteLegFileChanges(locked, {{"servo.hip", "pulse", "[1, 2]"}}, error));
        EXPECT_EQ(0u, error.rfind(locked + ": cannot write the leg file: cannot create ", 0)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n'));
        EXPECT_EQ(kUsersLeg, ReadFile(locked));
        chmod(folder.c_str(), 0755);
    }
#endif
}

// Layouts users' files really have: each edit lands on the real key, and
// text inside a value that spans lines is never taken for a key.
TEST(LegFileEditTest, EditsLandOnRealKeysOrAreRefused) {
    const std::string bom = "\xEF\xBB\xBF";
    // A port's name is the one string a leg file has.
    const std::string kPort = "[controller]\nprotocol = \"ssc32\"\nport = ";
    const struct {
        const char* what;
        std::string text;
        std::string edited;
    } rows[] = {
        {"a byte-order mark before the first table is kept",
         bom + "[servo.hip]\nchannel = 1\npulse = [600, 2400]\n",
         bom + "[servo.hip]\nchannel = 1\npulse = [500, 2500]\n"},
        {"a byte-order mark before a key at the top",
         bom + "upper = 40\n", bom + "upper = 40\n\n[servo.hip]\npulse = [500, 2500]\n"},
        {"a multi-line string that looks like the table is passed over",
         kPort + "'''\n[servo.hip]\npulse = [1, 2]\n'''\n[servo.hip]\nchannel = 1\npulse = [600, 2400]\n",
         kPort + "'''\n[servo.hip]\npulse = [1, 2]\n'''\n[servo.hip]\nchannel = 1\npulse = [500, 2500]\n"},
        {"a basic multi-line string with an escaped quote, then the real table",
         kPort + "\"\"\"a \\\"\"\"\n[servo.hip]\npulse = [1, 2]\n\"\"\"\n[servo.hip]\nchannel = 1\npulse = [600, 2400]\n",
         kPort + "\"\"\"a \\\"\"\"\n[servo.hip]\npulse = [1, 2]\n\"\"\"\n[servo.hip]\nchannel = 1\npulse = [500, 2500]\n"},
        {"the look-alike alone: the real table is added, the string kept",
         kPort + "'''\n[servo.hip]\npulse = [1, 2]\n'''\n[servo.yaw]\nchannel = 0\n",
         kPort + "'''\n[servo.hip]\npulse = [1, 2]\n'''\n[servo.yaw]\nchannel = 0\n\n[servo.hip]\npulse = [500, 2500]\n"},
    };
    for (const auto& r : rows) {
        std::string edited, error;
        ASSERT_TRUE(EditLegText(r.text, {{"servo.hip", "pulse", "[500, 2500]"}}, edited, error)) << r.what << ": " << error;
        EXPECT_EQ(r.edited, edited) << r.what;
        LegDescription leg;
        ASSERT_TRUE(ParseLegText(edited, "x.toml", leg, error)) << r.what << ": " << error;
        EXPECT_EQ(2500, leg.servos[kHipJoint]->valueAtFull) << r.what;
    }
    // A key added to a table whose last value spans lines goes after it.
    std::string edited, error;
    ASSERT_TRUE(EditLegText("[servo.hip]\npulse = [\n  600,\n  2400,\n]\n[knee]\n", {{"servo.hip", "invert", "true"}},
                            edited, error))
        << error;
    EXPECT_EQ("[servo.hip]\npulse = [\n  600,\n  2400,\n]\ninvert = true\n[knee]\n", edited);
}

#ifndef _WIN32
// What the file is stays what it was: a link stays a link to the file it
// names, a private file stays private, and what cannot be kept is refused
// with one line and the file untouched.
TEST(LegFileEditTest, WritingKeepsLinksAndModesOrRefuses) {
    namespace fs = std::filesystem;
    const std::vector<LegFileChange> change = {{"servo.hip", "pulse", "[512, 2491]"}};
    std::string error;

    const std::string target = ScratchFile("linked-target", ".toml", kUsersLeg);
    const std::string link = ScratchPath("linked.toml");
    ASSERT_TRUE(symlink(target.c_str(), link.c_str()) == 0);
    ASSERT_TRUE(WriteLegFileChanges(link, change, error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(std::string::npos, ReadFile(target).find("[512, 2491]"));
    EXPECT_EQ(kUsersLeg, ReadFile(target + ".bak"));

    const std::string privateLeg = ScratchFile("private", ".toml", kUsersLeg);
    chmod(privateLeg.c_str(), 0600);
    ASSERT_TRUE(WriteLegFileChanges(privateLeg, change, error)) << error;
    struct stat st {};
    ASSERT_EQ(0, stat(privateLeg.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    ASSERT_EQ(0, stat((privateLeg + ".bak").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u) << "the old numbers are as private as the file";

    const std::string readOnly = ScratchFile("readonly-leg", ".toml", kUsersLeg);
    chmod(readOnly.c_str(), 0444);
    EXPECT_FALSE(WriteLegFileChanges(readOnly, change, error));
    EXPECT_EQ(readOnly + ": the leg file is read-only; make it writable to save the calibration into it", error);
    EXPECT_EQ(kUsersLeg, ReadFile(readOnly));

    const std::string shared = ScratchFile("shared", ".toml", kUsersLeg);
    ASSERT_EQ(0, ::link(shared.c_str(), ScratchPath("shared-too.toml").c_str()));
    EXPECT_FALSE(WriteLegFileChanges(shared, change, error));
    EXPECT_EQ(0u, error.rfind(shared + ": the leg file has 1 other hard link(s)", 0)) << error;
    EXPECT_EQ(kUsersLeg, ReadFile(shared));
    EXPECT_FALSE(fs::exists(shared + ".bak"));

    // A FIFO with no writer: refused at once, not waited on for ever.
    const std::string fifo = ScratchPath("fifo.toml");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    EXPECT_FALSE(WriteLegFileChanges(fifo, change, error));
    EXPECT_EQ(fifo + ": cannot read the leg file: not a regular file", error);
}
#endif

// Two calibrations written at the same moment, one joint each: both land.
TEST(LegFileEditTest, TwoWritersAtOnceLoseNeitherChange) {
    for (int round = 0; round < 20; ++round) {
        const std::string path = ScratchFile("together", ".toml", kUsersLeg);
        std::string yawError, kneeError;
        bool yawDone = false, kneeDone = false;
        std::thread yaw([&] { yawDone = WriteLegFileChanges(path, {{"servo.yaw", "pulse", "[700, 2300]"}}, yawError); });
        std::thread knee([&] { kneeDone = WriteLegFileChanges(path, {{"knee", "min", "25"}}, kneeError); });
        yaw.join();
        knee.join();
        ASSERT_TRUE(yawDone) << yawError;
        ASSERT_TRUE(kneeDone) << kneeError;
        LegDescription leg;
        std::string error;
        ASSERT_TRUE(ParseLegText(ReadFile(path), path, leg, error)) << error;
        ASSERT_TRUE(leg.servos[kYawJoint]) << "round " << round;
        EXPECT_EQ(700, leg.servos[kYawJoint]->valueAtZero) << "round " << round;
        EXPECT_EQ(25, leg.ranges[kKneeJoint].min) << "round " << round;
    }
}

}  // namespace
