// Recording, reading and playing a robot's body path.
#include "robot/body_path.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "robot/robot_pose.h"
#include "text/number_text.h"
#include "text/replacing_file.h"

namespace {

// The longest line taken: a robot of eight legs needs some 700 chars.
constexpr size_t kLongestLine = 65536;

std::string FloatString(float value) {
    char text[kNumberTextRoom];
    return std::string(text, WriteFloatText(text, value));
}

std::string DoubleString(double value) {
    char text[kNumberTextRoom];
    return std::string(text, WriteDoubleText(text, value));
}

bool Refuse(std::string& error, const std::string& path, int64_t line, const std::string& what) {
    error = path + ":" + std::to_string(line) + ": " + what;
    return false;
}

// One row's cells: the time, then three a leg.
bool ReadRow(const std::string& text, size_t legs, BodyPathRow& row, std::string& why) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        cells.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (cells.size() != 1 + 3 * legs) {
        why = std::to_string(cells.size()) + " numbers where the header has " + std::to_string(1 + 3 * legs);
        return false;
    }
    const std::string& t = cells[0];
    if (ReadDoubleText(t.data(), t.data() + t.size(), row.tMs) != NumberText::Number || !(row.tMs >= 0) ||
        row.tMs > 9007199254740992.0) {
        why = "the time must be milliseconds from 0, not '" + t + "'";
        return false;
    }
    row.feet.assign(legs, FootTarget{});
    for (size_t c = 1; c < cells.size(); ++c) {
        float& value = row.feet[(c - 1) / 3][(c - 1) % 3];
        if (ReadFloatText(cells[c], value) != NumberText::Number) {
            why = "not a number: '" + cells[c] + "'";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string BodyPathHeader(const Body& body) {
    std::string header = "t_ms";
    for (const BodyLeg& leg : body.legs) header += "," + leg.name + "_x," + leg.name + "_y," + leg.name + "_z";
    return header;
}

bool WriteBodyPathFile(const std::string& path, const Body& body, const std::vector<BodyPathRow>& rows,
                       std::string& error) {
    ReplacingFile out;
    std::string why;
    if (!out.Open(path, why)) {
        error = path + ": cannot write the body path: " + why;
        return false;
    }
    bool written = std::fputs((BodyPathHeader(body) + "\n").c_str(), out.File()) >= 0;
    for (size_t i = 0; written && i < rows.size(); ++i) {
        std::string line = DoubleString(rows[i].tMs);
        for (const FootTarget& foot : rows[i].feet) {
            for (float v : foot) line += "," + FloatString(v);
        }
        line += "\n";
        written = std::fwrite(line.data(), 1, line.size(), out.File()) == line.size();
    }
    if (!out.Commit(!written, why)) {
        error = path + ": cannot write the body path: " + why;
        return false;
    }
    return true;
}

bool ReadBodyPathFile(const std::string& path, const Body& body, std::vector<BodyPathRow>& rows, std::string& error,
                      size_t mostRows) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the body path";
        return false;
    }
    rows.clear();
    std::string line;
    int64_t number = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++number;
        if (line.size() > kLongestLine) return Refuse(error, path, number, "the line is too long");
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!header) {
            if (line != BodyPathHeader(body)) {
                return Refuse(error, path, number, "the header must be " + BodyPathHeader(body) + " for this body");
            }
            header = true;
            continue;
        }
        if (rows.size() == mostRows) {
            return Refuse(error, path, number, "more than " + std::to_string(mostRows) + " rows");
        }
        BodyPathRow row;
        std::string why;
        if (!ReadRow(line, body.legs.size(), row, why)) return Refuse(error, path, number, why);
        if (!rows.empty() && row.tMs < rows.back().tMs) {
            return Refuse(error, path, number,
                          "the time goes back: " + DoubleString(row.tMs) + " after " + DoubleString(rows.back().tMs));
        }
        rows.push_back(std::move(row));
    }
    if (in.bad()) {
        error = path + ": cannot read the body path";
        return false;
    }
    if (!header) {
        error = path + ": empty: a body path starts with the header " + BodyPathHeader(body);
        return false;
    }
    if (rows.empty()) return Refuse(error, path, number, "no rows after the header");
    return true;
}

std::vector<FootTarget> FeetAt(const std::vector<BodyPathRow>& rows, double t) {
    if (t <= rows.front().tMs) return rows.front().feet;
    if (t >= rows.back().tMs) return rows.back().feet;
    // The first row due after t, and the one before it.
    const auto after = std::upper_bound(rows.begin(), rows.end(), t,
                                        [](double time, const BodyPathRow& row) { return time < row.tMs; });
    const BodyPathRow& b = *after;
    const BodyPathRow& a = *(after - 1);
    const double f = (t - a.tMs) / (b.tMs - a.tMs);
    std::vector<FootTarget> feet(a.feet.size());
    for (size_t i = 0; i < feet.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const double from = a.feet[i][k], to = b.feet[i][k];
            feet[i][k] = static_cast<float>(from + (to - from) * f);
        }
    }
    return feet;
}

GaitFrame FrameAtTargets(const Body& body, const std::vector<FootTarget>& feet, std::optional<double> minMargin) {
    GaitFrame frame;
    std::vector<Vec3> standing;
    for (size_t i = 0; i < body.legs.size(); ++i) {
        frame.legs.push_back(SolveLegTarget(body.legs[i], feet[i]));
        frame.feet.push_back(GaitFoot{frame.legs.back().body, true});
        standing.push_back(frame.legs.back().body);
    }
    frame.margin = PoseMargin(body, BodyPose{}, standing);
    frame.fault = PoseFault(body, frame.legs, frame.margin, minMargin);
    return frame;
}

GaitFrame BodyPathFrames::At(double tMs) const {
    GaitFrame frame = FrameAtTargets(body_, FeetAt(rows_, tMs), minMargin_);
    frame.t = tMs;
    return frame;
}

std::string BodyPathFrames::Describe() const {
    return "the body path " + file_ + ", " + std::to_string(rows_.size()) + " rows over " + DoubleString(rows_.back().tMs) +
           " ms";
}

int64_t BodyPathFrames::EndMs() const {
    return static_cast<int64_t>(std::ceil(rows_.back().tMs));
}
