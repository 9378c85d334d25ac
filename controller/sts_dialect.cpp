// Feetech STS's bytes:
//   FF FF ID LEN INST PARAMS... SUM
// the checksum the low byte of ~(ID + LEN + INST + params), LEN counting
// INST, the parameters and the checksum. A position's sign is bit 15.
#include "controller/bus_dialects.h"
#include "controller/bus_packets.h"
#include "controller/packet_bytes.h"

namespace {

constexpr int kTorqueEnable = 40;
constexpr int kGoalPosition = 42;
constexpr int kGoalBlock = 6;  // position, time, speed
constexpr int kPresentPosition = 56;
// Status bits that say the reply's data is not to be trusted: the position
// sensor failed, or the instruction was not understood. Its voltage,
// temperature, current and overload bits are alarms: the data stands.
constexpr int kSensorError = 0x02;
constexpr int kInstructionError = 0x40;

std::string SyncWrite(int address, int length, const std::string& entries) {
    return StsPacket(kBroadcastId, kSyncWriteInstruction, std::string{Byte(address), Byte(length)} + entries);
}

// The goal block: position with its sign in bit 15, time 0, speed 0.
std::string GoalBlock(int position) {
    const int word = position < 0 ? (0x8000 | (-position & 0x7FFF)) : (position & 0x7FFF);
    return Word16(word) + Word16(0) + Word16(0);
}

class Sts : public BusDialect {
public:
    std::string Goals(const std::vector<ServoGoal>& goals, int) const override { return StsGoalPositions(goals); }
    std::string PositionRead(int id) const override { return StsPositionRead(id); }
    std::string TorqueAll(const std::vector<int>& ids, bool on) const override {
        std::string entries;
        for (int id : ids) entries += std::string{Byte(id), Byte(on ? 1 : 0)};
        return SyncWrite(kTorqueEnable, 1, entries);
    }
    std::string Ping(int id) const override { return StsPing(id); }

    char StartByte() const override { return static_cast<char>(0xFF); }
    // A third FF is no id: the header starts one byte later.
    long FrameLength(const uint8_t* p, size_t n) const override {
        if (p[0] != 0xFF || (n > 1 && p[1] != 0xFF) || (n > 2 && p[2] == 0xFF)) return -1;
        if (n < 4) return 0;
        const long length = p[3];
        if (length < 2) return -1;
        return static_cast<long>(n) >= length + 4 ? length + 4 : 0;
    }
    bool Decode(const std::string& p, BusReply& reply) const override {
        const size_t length = p.size();
        if (InvertedSum(p, 2, length - 1) != At(p, length - 1)) return false;
        reply.id = At(p, 2);
        reply.error = At(p, 4);
        reply.params = p.substr(5, length - 6);
        return true;
    }

    std::string Failure(const BusReply& reply) const override {
        const int failed = reply.error & (kSensorError | kInstructionError);
        if (failed == 0) return {};
        std::string what = (failed & kSensorError) ? "sensor error" : "";
        if (failed & kInstructionError) what += std::string(what.empty() ? "" : " and ") + "instruction error";
        return what + " (error " + HexByte(reply.error) + ")";
    }
    bool Position(const BusReply& reply, int& position) const override {
        const std::string& b = reply.params;
        if (b.size() != 2) return false;
        const int word = At(b, 0) | (At(b, 1) << 8);
        position = (word & 0x8000) ? -(word & 0x7FFF) : word;
        return true;
    }
    bool AnswersPing(const BusReply& reply) const override { return reply.params.empty(); }
};

}  // namespace

std::string StsPacket(int id, int instruction, const std::string& params) {
    std::string p = {Byte(0xFF), Byte(0xFF), Byte(id), Byte(static_cast<int>(params.size()) + 2), Byte(instruction)};
    p += params;
    p += static_cast<char>(InvertedSum(p, 2, p.size()));
    return p;
}

std::string StsPing(int id) { return StsPacket(id, kPingInstruction, ""); }
std::string StsRead(int id, int address, int length) {
    return StsPacket(id, kReadInstruction, {Byte(address), Byte(length)});
}
std::string StsTorque(int id, bool on) {
    return StsPacket(id, kWriteInstruction, {Byte(kTorqueEnable), Byte(on ? 1 : 0)});
}
std::string StsGoalPositions(const std::vector<ServoGoal>& goals) {
    std::string entries;
    for (const ServoGoal& g : goals) entries += Byte(g.id) + GoalBlock(g.position);
    return SyncWrite(kGoalPosition, kGoalBlock, entries);
}
std::string StsPositionRead(int id) { return StsRead(id, kPresentPosition, 2); }

const BusDialect& StsDialect() {
    static const Sts dialect;
    return dialect;
}
