// A robot's recorded motion, its body path: at each time, every leg's foot
// target in that leg's own frame, as its solver takes it. Written as CSV
// with the header t_ms,LEG_x,LEG_y,LEG_z,... in the body file's order of
// legs, every number in the shortest text that reads back the same; played
// and exported on straight lines between the rows, like a foot path.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "robot/gait_frames.h"

using FootTarget = std::array<float, 3>;

struct BodyPathRow {
    double tMs = 0;
    std::vector<FootTarget> feet;  // a leg's, in the body's order
};

// t_ms and each leg's x, y and z.
std::string BodyPathHeader(const Body& body);

// Through a temporary file renamed over path once whole; false with a
// one-line error. The rows are untouched either way.
bool WriteBodyPathFile(const std::string& path, const Body& body, const std::vector<BodyPathRow>& rows,
                       std::string& error);

// Reads a body path for this body: its header must name the body's legs in
// order; times whole or not, from 0 and never going back. At most mostRows
// rows. False with one line naming the file and the line.
bool ReadBodyPathFile(const std::string& path, const Body& body, std::vector<BodyPathRow>& rows, std::string& error,
                      size_t mostRows);

// Each foot at time t on the straight line between the rows around it,
// worked in double and rounded once to float; before the first row the
// first, after the last the last.
std::vector<FootTarget> FeetAt(const std::vector<BodyPathRow>& rows, double t);

// Every leg solved at its foot's point of the path; all feet stand.
class BodyPathFrames : public FrameSource {
public:
    BodyPathFrames(const Body& body, const std::vector<BodyPathRow>& rows, std::optional<double> minMargin,
                   std::string file)
        : body_(body), rows_(rows), minMargin_(minMargin), file_(std::move(file)) {}

    const Body& body() const override { return body_; }
    GaitFrame At(double tMs) const override;
    std::string Describe() const override;
    bool Periodic() const override { return false; }
    // The time of the last row, whole milliseconds rounded up.
    int64_t EndMs() const;

private:
    const Body& body_;
    const std::vector<BodyPathRow>& rows_;
    const std::optional<double> minMargin_;
    const std::string file_;
};

// The frame of a robot whose legs stand at these targets.
GaitFrame FrameAtTargets(const Body& body, const std::vector<FootTarget>& feet, std::optional<double> minMargin);
