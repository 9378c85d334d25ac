// The body path: feet on straight lines between its rows, its file read
// back exactly as written, and its refusals, one line each.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot/body_file.h"
#include "robot/body_path.h"
#include "tests/support/scratch_file.h"

namespace {

Body TwoLegs() {
    Body body;
    std::string error;
    EXPECT_TRUE(ParseBodyText("upper = 40\nlower = 65\n[leg.a]\nmount = [10, 5, 0]\nstance = [30, 50, 0]\n"
                              "[leg.b]\nmount = [10, -5, 0]\nstance = [30, 50, 0]\n",
                              "two.toml", body, error))
        << error;
    return body;
}

// Three rows, the middle two at the same time: a jump.
const std::vector<BodyPathRow> kRows = {
    {0, {{0, 10, 0}, {20, 30, 5}}},
    {100, {{10, 20, -10}, {20, 30, 5}}},
    {100, {{50, 50, 50}, {0, 0, 0}}},
    {300, {{50, 70, 50}, {0, 20, 0}}},
};

TEST(BodyPathTest, FeetLieOnTheLinesBetweenTheRows) {
    const struct {
        double t;
        std::vector<FootTarget> feet;
    } cases[] = {
        {-5, {{0, 10, 0}, {20, 30, 5}}},        // before the first row: the first
        {0, {{0, 10, 0}, {20, 30, 5}}},
        {25, {{2.5f, 12.5f, -2.5f}, {20, 30, 5}}},
        {100, {{50, 50, 50}, {0, 0, 0}}},       // at a jump: the later row
        {200, {{50, 60, 50}, {0, 10, 0}}},
        {300, {{50, 70, 50}, {0, 20, 0}}},
        {1e9, {{50, 70, 50}, {0, 20, 0}}},      // after the last: the last
    };
    for (const auto& c : cases) EXPECT_EQ(c.feet, FeetAt(kRows, c.t)) << "at " << c.t;
}

TEST(BodyPathTest, AFileReadsBackAsWritten) {
    const Body body = TwoLegs();
    const std::vector<BodyPathRow> rows = {{0, {{0.1f, 1e-7f, -3.4e38f}, {1, 2, 3}}}, {12.5, {{4, 5, 6}, {7, 8, 9}}}};
    const std::string path = ScratchPath("written_body_path.csv");
    std::string error;
    ASSERT_TRUE(WriteBodyPathFile(path, body, rows, error)) << error;
    EXPECT_EQ(0u, ReadFile(path).find("t_ms,a_x,a_y,a_z,b_x,b_y,b_z\n0,0.1,"));
    std::vector<BodyPathRow> read;
    ASSERT_TRUE(ReadBodyPathFile(path, body, read, error, 100)) << error;
    ASSERT_EQ(rows.size(), read.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].tMs, read[i].tMs);
        EXPECT_EQ(rows[i].feet, read[i].feet);
    }
}

TEST(BodyPathTest, BadFilesAreOneLineNamingTheLine) {
    const Body body = TwoLegs();
    const std::string header = "t_ms,a_x,a_y,a_z,b_x,b_y,b_z\n";
    const struct {
        std::string text, error;
    } cases[] = {
        {"# only a comment\n", ": empty: a body path starts with the header t_ms,a_x,a_y,a_z,b_x,b_y,b_z"},
        {header, ":1: no rows after the header"},
        {"# a comment\r\nt_ms,x,y,z\n", ":2: the header must be t_ms,a_x,a_y,a_z,b_x,b_y,b_z for this body"},
        {header + "0,1,2,3,4,5\n", ":2: 6 numbers where the header has 7"},
        {header + "-1,1,2,3,4,5,6\n", ":2: the time must be milliseconds from 0, not '-1'"},
        {header + "0,1,2,3,4,5,x\n", ":2: not a number: 'x'"},
        {header + "0,1,2,3,4,5,1e39\n", ":2: not a number: '1e39'"},
        {header + "10,1,2,3,4,5,6\n\n5,1,2,3,4,5,6\n", ":4: the time goes back: 5 after 10"},
        {header + "0,1,2,3,4,5,6\n1,1,2,3,4,5,6\n2,1,2,3,4,5,6\n", ":4: more than 2 rows"},
    };
    for (const auto& c : cases) {
        const std::string path = ScratchFile("bad_body_path", ".csv", c.text);
        std::vector<BodyPathRow> rows;
        std::string error;
        EXPECT_FALSE(ReadBodyPathFile(path, body, rows, error, 2)) << c.text;
        EXPECT_EQ(path + c.error, error) << c.text;
    }
    std::vector<BodyPathRow> rows;
    std::string error;
    const std::string crlf = ScratchFile("crlf_body_path", ".csv", "# made by hand\r\n" + header + "0,1,2,3,4,5,6\r\n");
    EXPECT_TRUE(ReadBodyPathFile(crlf, body, rows, error, 2)) << error;
}

}  // namespace
