// ROBOTIS DYNAMIXEL Protocol 2.0's bytes:
//   FF FF FD 00 ID LEN_L LEN_H INST PARAMS... CRC_L CRC_H
// the CRC-16 of the manual (polynomial 0x8005, started at 0, not
// reflected) over every byte from the header to the last parameter; FF FF
// FD within the instruction and parameters is followed by an extra FD,
// which LEN counts and the CRC covers.
#include <array>

#include "controller/bus_dialects.h"
#include "controller/bus_packets.h"
#include "controller/packet_bytes.h"

namespace {

constexpr int kStatus = 0x55;
constexpr int kTorqueEnable = 64;
constexpr int kGoalPosition = 116;
constexpr int kPresentPosition = 132;

// The CRC table of polynomial 0x8005, most significant bit first.
std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x8005) : (crc << 1);
        table[i] = static_cast<uint16_t>(crc & 0xFFFF);
    }
    return table;
}

// Instruction and parameters with an FD after every FF FF FD among them.
std::string Stuffed(const std::string& body) {
    std::string out;
    out.reserve(body.size() + 4);
    for (char c : body) {
        out += c;
        const size_t n = out.size();
        if (n >= 3 && At(out, n - 3) == 0xFF && At(out, n - 2) == 0xFF && At(out, n - 1) == 0xFD) out += Byte(0xFD);
    }
    return out;
}

// The stuffing taken out again: the FD after each FF FF FD dropped.
std::string Unstuffed(const std::string& body) {
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        out += body[i];
        const size_t n = out.size();
        if (n >= 3 && At(out, n - 3) == 0xFF && At(out, n - 2) == 0xFF && At(out, n - 1) == 0xFD &&
            i + 1 < body.size() && At(body, i + 1) == 0xFD) {
            ++i;
        }
    }
    return out;
}

// A Sync Write to the broadcast id: where and how many bytes, then each
// servo's id and its bytes. No servo answers one.
std::string SyncWrite(int address, int length, const std::string& entries) {
    return Dynamixel2Packet(kBroadcastId, kSyncWriteInstruction, Word16(address) + Word16(length) + entries);
}

class Dynamixel2 : public BusDialect {
public:
    std::string Goals(const std::vector<ServoGoal>& goals, int) const override {
        return Dynamixel2GoalPositions(goals);
    }
    std::string PositionRead(int id) const override { return Dynamixel2PositionRead(id); }
    std::string TorqueAll(const std::vector<int>& ids, bool on) const override {
        std::string entries;
        for (int id : ids) entries += std::string{Byte(id), Byte(on ? 1 : 0)};
        return SyncWrite(kTorqueEnable, 1, entries);
    }
    std::string Ping(int id) const override { return Dynamixel2Ping(id); }

    char StartByte() const override { return static_cast<char>(0xFF); }
    long FrameLength(const uint8_t* p, size_t n) const override {
        const uint8_t header[] = {0xFF, 0xFF, 0xFD, 0x00};
        for (size_t i = 0; i < 4 && i < n; ++i) {
            if (p[i] != header[i]) return -1;
        }
        if (n < 7) return 0;
        const long length = p[5] | (p[6] << 8);
        if (length < 3 || length > kLongestBusPacket) return -1;
        return static_cast<long>(n) >= length + 7 ? length + 7 : 0;
    }
    bool Decode(const std::string& p, BusReply& reply) const override {
        const size_t length = p.size();
        if (Dynamixel2Crc(p.substr(0, length - 2)) != (At(p, length - 2) | (At(p, length - 1) << 8))) return false;
        const std::string body = Unstuffed(p.substr(7, length - 9));
        reply.id = At(p, 4);
        reply.instruction = At(body, 0);
        const bool status = reply.instruction == kStatus;
        if (status) {
            if (body.size() < 2) return false;
            reply.error = At(body, 1);
        }
        reply.params = body.substr(status ? 2 : 1);
        return true;
    }

    // Bit 7 is the alert, which says only that the servo has a hardware
    // alarm: its data stands. The rest is the error's number.
    std::string Failure(const BusReply& reply) const override {
        if (reply.instruction != kStatus) return {};
        static const char* const kNames[] = {"",           "Result Fail",       "Instruction Error", "CRC Error",
                                             "Data Range Error", "Data Length Error", "Data Limit Error",
                                             "Access Error"};
        const int number = reply.error & 0x7F;
        if (number == 0) return {};
        const std::string name = number < 8 ? kNames[number] : "error " + std::to_string(number);
        return name + " (error " + HexByte(reply.error) + ")";
    }
    // A two's-complement 32-bit word.
    bool Position(const BusReply& reply, int& position) const override {
        const std::string& b = reply.params;
        if (reply.instruction != kStatus || b.size() != 4) return false;
        position = static_cast<int32_t>(static_cast<uint32_t>(At(b, 0)) | (static_cast<uint32_t>(At(b, 1)) << 8) |
                                        (static_cast<uint32_t>(At(b, 2)) << 16) |
                                        (static_cast<uint32_t>(At(b, 3)) << 24));
        return true;
    }
    // A ping's status holds the model number and the firmware version.
    bool AnswersPing(const BusReply& reply) const override {
        return reply.instruction == kStatus && reply.params.size() == 3;
    }
    int Model(const BusReply& reply) const override {
        if (reply.params.size() < 2) return -1;
        return At(reply.params, 0) | (At(reply.params, 1) << 8);
    }
};

}  // namespace

uint16_t Dynamixel2Crc(const std::string& bytes) {
    static const std::array<uint16_t, 256> table = MakeCrcTable();
    unsigned crc = 0;
    for (char c : bytes) crc = ((crc << 8) ^ table[((crc >> 8) ^ static_cast<uint8_t>(c)) & 0xFF]) & 0xFFFF;
    return static_cast<uint16_t>(crc);
}

std::string Dynamixel2Packet(int id, int instruction, const std::string& params) {
    const std::string body = Stuffed(std::string(1, Byte(instruction)) + params);
    std::string p = {Byte(0xFF), Byte(0xFF), Byte(0xFD), Byte(0x00), Byte(id)};
    p += Word16(static_cast<int>(body.size()) + 2);
    p += body;
    p += Word16(Dynamixel2Crc(p));
    return p;
}

std::string Dynamixel2Ping(int id) { return Dynamixel2Packet(id, kPingInstruction, ""); }
std::string Dynamixel2Read(int id, int address, int length) {
    return Dynamixel2Packet(id, kReadInstruction, Word16(address) + Word16(length));
}
std::string Dynamixel2Torque(int id, bool on) {
    return Dynamixel2Packet(id, kWriteInstruction, Word16(kTorqueEnable) + std::string(1, Byte(on ? 1 : 0)));
}
std::string Dynamixel2GoalPositions(const std::vector<ServoGoal>& goals) {
    std::string entries;
    for (const ServoGoal& g : goals) entries += Byte(g.id) + Word32(g.position);
    return SyncWrite(kGoalPosition, 4, entries);
}
std::string Dynamixel2PositionRead(int id) { return Dynamixel2Read(id, kPresentPosition, 4); }

const BusDialect& Dynamixel2Dialect() {
    static const Dynamixel2 dialect;
    return dialect;
}
