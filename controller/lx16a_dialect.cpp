// The Hiwonder (LewanSoul) LX-16A's bytes:
//   55 55 ID LEN CMD PARAMS... SUM
// the checksum the low byte of ~(ID + LEN + CMD + params), LEN counting
// itself, CMD, the parameters and the checksum. Its replies carry no error.
#include "controller/bus_dialects.h"
#include "controller/bus_packets.h"
#include "controller/packet_bytes.h"

namespace {

constexpr int kMoveTime = 1;
constexpr int kIdRead = 14;
constexpr int kPositionRead = 28;
constexpr int kLoadOrUnload = 31;
// The longest packet has four parameters (a move with its time): a larger
// length byte is a damaged one, and waiting for that many bytes would hide
// the real reply behind it.
constexpr long kLongestLength = 7;

class Lx16a : public BusDialect {
public:
    // One move-with-time a servo: the lx16a has no Sync Write.
    std::string Goals(const std::vector<ServoGoal>& goals, int timeMs) const override {
        std::string all;
        for (const ServoGoal& g : goals) all += Lx16aMoveTime(g.id, g.position, timeMs);
        return all;
    }
    std::string PositionRead(int id) const override { return Lx16aPositionRead(id); }
    // Its load command never answers, one a servo.
    std::string TorqueAll(const std::vector<int>& ids, bool on) const override {
        std::string all;
        for (int id : ids) all += Lx16aTorque(id, on);
        return all;
    }
    // The lx16a has no ping: the id read answers alike.
    std::string Ping(int id) const override { return Lx16aIdRead(id); }

    char StartByte() const override { return static_cast<char>(0x55); }
    long FrameLength(const uint8_t* p, size_t n) const override {
        if (p[0] != 0x55 || (n > 1 && p[1] != 0x55)) return -1;
        if (n < 4) return 0;
        const long length = p[3];
        if (length < 3 || length > kLongestLength) return -1;
        return static_cast<long>(n) >= length + 3 ? length + 3 : 0;
    }
    bool Decode(const std::string& p, BusReply& reply) const override {
        const size_t length = p.size();
        if (InvertedSum(p, 2, length - 1) != At(p, length - 1)) return false;
        reply.id = At(p, 2);
        reply.instruction = At(p, 4);
        reply.params = p.substr(5, length - 6);
        return true;
    }

    std::string Failure(const BusReply&) const override { return {}; }
    // A signed 16-bit word.
    bool Position(const BusReply& reply, int& position) const override {
        const std::string& b = reply.params;
        if (reply.instruction != kPositionRead || b.size() != 2) return false;
        position = static_cast<int16_t>(At(b, 0) | (At(b, 1) << 8));
        return true;
    }
    bool AnswersPing(const BusReply& reply) const override {
        return reply.instruction == kIdRead && reply.params.size() == 1;
    }
};

}  // namespace

std::string Lx16aPacket(int id, int command, const std::string& params) {
    std::string p = {Byte(0x55), Byte(0x55), Byte(id), Byte(static_cast<int>(params.size()) + 3), Byte(command)};
    p += params;
    p += static_cast<char>(InvertedSum(p, 2, p.size()));
    return p;
}

std::string Lx16aMoveTime(int id, int position, int timeMs) {
    return Lx16aPacket(id, kMoveTime, Word16(position) + Word16(timeMs));
}
std::string Lx16aPositionRead(int id) { return Lx16aPacket(id, kPositionRead, ""); }
std::string Lx16aTorque(int id, bool on) { return Lx16aPacket(id, kLoadOrUnload, {Byte(on ? 1 : 0)}); }
std::string Lx16aIdRead(int id) { return Lx16aPacket(id, kIdRead, ""); }

const BusDialect& Lx16aDialect() {
    static const Lx16a dialect;
    return dialect;
}
