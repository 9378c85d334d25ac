// Writing a gait's frames.
#include "robot/gait_export.h"

#include <algorithm>
#include <cmath>

#include "controller/commands.h"
#include "kinematics/leg_description.h"
#include "text/number_text.h"
#include "text/quote.h"

namespace {

std::string Ints(const std::array<int, kJointCount>& values) {
    return "[" + std::to_string(values[0]) + "," + std::to_string(values[1]) + "," + std::to_string(values[2]) + "]";
}

std::string IntList(const std::vector<int>& values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
    return text + "]";
}

std::string PointText(const Vec3& p) {
    return "[" + FloatText(static_cast<float>(p[0] + 0.0)) + "," + FloatText(static_cast<float>(p[1] + 0.0)) + "," +
           FloatText(static_cast<float>(p[2] + 0.0)) + "]";
}

bool OnBus(const Body& body) { return body.controller && IsBusProtocol(body.controller->protocol); }

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

void JsonFrame(const Body& body, const GaitFrame& f, OutputBuffer& out) {
    std::string line = "{\"t\":" + DoubleText(f.t) + ",\"legs\":[";
    for (size_t i = 0; i < body.legs.size(); ++i) {
        const LegSolve& leg = f.legs[i];
        line += std::string(i ? "," : "") + "{\"name\":\"" + body.legs[i].name + "\",\"down\":" +
                (f.feet[i].down ? "true" : "false") + ",\"body\":" + PointText(f.feet[i].body) +
                ",\"target\":" + TargetText(leg.target) +
                (leg.reached ? ",\"deg\":" + Ints(leg.deg) + ",\"us\":" + IntList(leg.values)
                             : std::string(",\"deg\":null,\"us\":null")) +
                "}";
    }
    out.Append(line + "],\"margin\":" + MarginText(f.margin) + "}\n");
}

void CsvHeader(const Body& body, OutputBuffer& out) {
    out.Append("t_ms");
    for (const BodyLeg& leg : body.legs) {
        for (int j = 0; j < kJointCount; ++j) out.Append("," + leg.name + "_" + leg.leg.NameOf(static_cast<Joint>(j)));
        for (int j = 0; j < kJointCount; ++j) {
            if (!Driven(leg.leg.servos[j])) continue;
            out.Append("," + leg.name + "_" + leg.leg.NameOf(static_cast<Joint>(j)) + (OnBus(body) ? "_pos" : "_us"));
        }
    }
    out.Append('\n');
}

void CsvFrame(const GaitFrame& f, OutputBuffer& out) {
    out.AppendDouble(f.t);
    for (const LegSolve& leg : f.legs) {
        for (int d : leg.deg) {
            out.Append(',');
            out.AppendInt(d);
        }
        for (int v : leg.values) {
            out.Append(',');
            out.AppendInt(v);
        }
    }
    out.Append('\n');
}

// The frame's value for every servo of the robot, in RobotServos' order.
std::vector<ServoValue> FrameValues(const Body& body, const GaitFrame& f) {
    std::vector<ServoValue> values;
    for (size_t i = 0; i < body.legs.size(); ++i) {
        size_t k = 0;
        for (int j = 0; j < kJointCount; ++j) {
            const std::optional<ServoSetting>& servo = body.legs[i].leg.servos[j];
            if (Driven(servo)) values.push_back(ServoValue{*servo->address, f.legs[i].values[k++]});
        }
    }
    return values;
}

// What the frames are called in an export's comment.
std::string How(const GaitExport& how) {
    return how.command == "gait" ? "gait" : "motion";
}

class GaitHeader {
public:
    GaitHeader(const FrameSource& frames, const GaitClock& clock, const GaitExport& how, OutputBuffer& out)
        : frames_(frames), body_(frames.body()), clock_(clock), how_(how), out_(out), servos_(RobotServos(body_)) {}

    void Write() {
        Preamble();
        ServoNames();
        Table();
        out_.Append("\nstatic inline uint8_t tavrin_gait_address(unsigned servo) {\n"
                    "    return TAVRIN_GAIT_READ_8(&tavrin_gait_addresses[servo]);\n}\n"
                    "static inline " + ValueType() + " tavrin_gait_value(uint32_t frame, unsigned servo) {\n"
                    "    return TAVRIN_GAIT_READ_" + (Wide() ? "32" : "16") + "(&tavrin_gait_values[frame][servo]);\n}\n\n#endif\n");
    }

private:
    void Preamble() {
        out_.Append("/* A " + How(how_) + " for the robot's own sketch, made by tavrin-ik " + how_.command +
                    " --format header from\n   the body file " + CommentText(how_.bodyFile) + ": " + CommentText(frames_.Describe()) +
                    ".\n   One frame every TAVRIN_GAIT_STEP_MS milliseconds, every servo of the robot. */\n");
        out_.Append("#ifndef TAVRIN_GAIT_H\n#define TAVRIN_GAIT_H\n\n#include <stdint.h>\n\n"
                    "/* Where the arrays live: in flash on AVR, read back with pgm_read_*; in\n"
                    "   ordinary memory elsewhere. Read them through the functions at the end. */\n"
                    "#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#define TAVRIN_GAIT_STORAGE PROGMEM\n"
                    "#define TAVRIN_GAIT_READ_8(p) pgm_read_byte(p)\n#define TAVRIN_GAIT_READ_16(p) pgm_read_word(p)\n"
                    "#define TAVRIN_GAIT_READ_32(p) pgm_read_dword(p)\n"
                    "#else\n#define TAVRIN_GAIT_STORAGE\n#define TAVRIN_GAIT_READ_8(p) (*(p))\n"
                    "#define TAVRIN_GAIT_READ_16(p) (*(p))\n#define TAVRIN_GAIT_READ_32(p) (*(p))\n#endif\n\n");
        out_.Append("/* A frame every TAVRIN_GAIT_STEP_MS from 0, and the last at TAVRIN_GAIT_END_MS\n"
                    "   (the end of the last period, which may come sooner than a step). */\n"
                    "#define TAVRIN_GAIT_STEP_MS " + std::to_string(clock_.stepMs) +
                    "\n#define TAVRIN_GAIT_END_MS " + std::to_string(clock_.At(clock_.Frames() - 1)) +
                    "u\n#define TAVRIN_GAIT_FRAMES " + std::to_string(clock_.Frames()) + "u\n#define TAVRIN_GAIT_SERVOS " +
                    std::to_string(servos_.size()) + "\n\n");
    }

    void ServoNames() {
        out_.Append(std::string("/* The servos of each frame, in order, and their ") +
                    (OnBus(body_) ? "bus ids" : "channels") + ". */\nenum { ");
        for (size_t k = 0; k < servos_.size(); ++k) {
            const BodyLeg& leg = body_.legs[servos_[k].leg];
            out_.Append("TAVRIN_GAIT_" + Upper(leg.name) + "_" + Upper(leg.leg.NameOf(servos_[k].joint)) + " = " +
                        std::to_string(k) + ", ");
        }
        out_.Append("};\nstatic const uint8_t tavrin_gait_addresses[TAVRIN_GAIT_SERVOS] TAVRIN_GAIT_STORAGE = {");
        for (size_t k = 0; k < servos_.size(); ++k) out_.Append((k ? ", " : "") + std::to_string(servos_[k].address));
        out_.Append("};\n");
    }

    void Table() {
        out_.Append(std::string("\n/* ") + (OnBus(body_) ? "Positions in the servos' own units" : "Pulse widths in microseconds") +
                    ", one row a frame. */\nstatic const " + ValueType() + " tavrin_gait_values[TAVRIN_GAIT_FRAMES]"
                    "[TAVRIN_GAIT_SERVOS] TAVRIN_GAIT_STORAGE = {\n");
        for (uint64_t k = 0; k < clock_.Frames(); ++k) {
            if (out_.Failed()) return;
            const std::vector<ServoValue> values = FrameValues(body_, frames_.At(static_cast<double>(clock_.At(k))));
            for (size_t k = 0; k < values.size(); ++k) {
                out_.Append(k == 0 ? "    {" : ",");
                out_.AppendInt(values[k].value);
            }
            out_.Append("},\n");
        }
        out_.Append("};\n");
    }

    // A pulse past 65535 us, which a leg file allows, needs 32 bits.
    bool Wide() const {
        for (const RobotServo& s : servos_) {
            const ServoSetting& servo = *body_.legs[s.leg].leg.servos[s.joint];
            if (servo.valueAtZero > 0xFFFF || servo.valueAtFull > 0xFFFF) return true;
        }
        return false;
    }
    std::string ValueType() const { return Wide() ? "uint32_t" : "uint16_t"; }

    const FrameSource& frames_;
    const Body& body_;
    const GaitClock& clock_;
    const GaitExport& how_;
    OutputBuffer& out_;
    const std::vector<RobotServo> servos_;
};

// One line a frame: each servo's target in quarter-microseconds, then the
// step's delay. A gait's frames loop for as long as the script runs; a
// motion plays once and the script ends at its last frame.
void MaestroScript(const FrameSource& frames, const GaitClock& clock, const GaitExport& how,
                   OutputBuffer& out) {
    const bool loop = frames.Periodic();
    out.Append("# A " + How(how) + " made by tavrin-ik " + how.command + " --format maestro from the body file " +
               CommentText(how.bodyFile) + ":\n# " + CommentText(frames.Describe()) +
               "; one frame a line, targets in quarter-microseconds.\n" + (loop ? "begin\n" : ""));
    const uint64_t count = clock.Frames();
    for (uint64_t k = 0; k < count; ++k) {
        if (out.Failed()) return;
        // A gait's last frame is the first again: the loop goes on from there.
        const bool last = k + 1 == count;
        if (last && k > 0 && loop) break;
        std::string line = " ";
        for (const ServoValue& v : FrameValues(frames.body(), frames.At(static_cast<double>(clock.At(k))))) {
            line += " " + std::to_string(4 * v.value) + " " + std::to_string(v.address) + " servo";
        }
        // Each frame waits until the next is due.
        out.Append(last ? line + "\n" : line + " " + std::to_string(clock.Interval(k + 1)) + " delay\n");
    }
    out.Append(loop ? "repeat\n" : "quit\n");
}

}  // namespace

uint64_t MaestroScriptBytes(const Body& body, const GaitClock& clock, bool loop) {
    const std::vector<RobotServo> servos = RobotServos(body);
    uint64_t perFrame = 0;
    for (const RobotServo& s : servos) perFrame += 3 + (s.address <= 255 ? 2 : 3) + 1;
    perFrame += (clock.stepMs <= 255 ? 2 : 3) + 1;
    const uint64_t frames = clock.Frames();
    const uint64_t played = loop && frames > 1 ? frames - 1 : frames;
    return played * perFrame + 3;
}

int LargestServoValue(const Body& body) {
    int largest = 0;
    for (const RobotServo& s : RobotServos(body)) {
        const ServoSetting& servo = *body.legs[s.leg].leg.servos[s.joint];
        largest = std::max({largest, servo.valueAtZero, servo.valueAtFull});
    }
    return largest;
}

std::vector<RobotServo> RobotServos(const Body& body) {
    std::vector<RobotServo> servos;
    for (size_t i = 0; i < body.legs.size(); ++i) {
        for (int j = 0; j < kJointCount; ++j) {
            const std::optional<ServoSetting>& servo = body.legs[i].leg.servos[j];
            if (Driven(servo)) servos.push_back(RobotServo{i, static_cast<Joint>(j), *servo->address});
        }
    }
    return servos;
}

void WriteGait(const FrameSource& frames, const GaitClock& clock, const GaitExport& how, OutputBuffer& out) {
    const Body& body = frames.body();
    if (how.format == GaitFormat::Header) {
        GaitHeader(frames, clock, how, out).Write();
        return;
    }
    if (how.format == GaitFormat::Maestro) {
        MaestroScript(frames, clock, how, out);
        return;
    }
    if (how.format == GaitFormat::Csv) CsvHeader(body, out);
    for (uint64_t k = 0; k < clock.Frames(); ++k) {
        if (out.Failed()) return;
        const GaitFrame f = frames.At(static_cast<double>(clock.At(k)));
        switch (how.format) {
        case GaitFormat::Json: JsonFrame(body, f, out); break;
        case GaitFormat::Csv: CsvFrame(f, out); break;
        case GaitFormat::Ssc32:
            out.Append(Ssc32GroupMove(FrameValues(body, f), static_cast<int>(clock.Interval(k))));
            break;
        case GaitFormat::Header:
        case GaitFormat::Maestro: break;
        }
    }
}
