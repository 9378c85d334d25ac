// The fake servos' side of a bus: their replies, their timing and the one
// wire's collisions.
#include "fake_bus.h"

namespace {

int At(const std::string& bytes, size_t i) { return static_cast<unsigned char>(bytes[i]); }

std::string Byte(int value) { return std::string(1, static_cast<char>(value & 0xFF)); }

std::string Word(int value) { return Byte(value) + Byte(value >> 8); }

// The low byte of the inverted sum of bytes [from, size).
int InvertedSum(const std::string& bytes, size_t from) {
    int sum = 0;
    for (size_t i = from; i < bytes.size(); ++i) sum += At(bytes, i);
    return ~sum & 0xFF;
}

// CRC-16 with polynomial 0x8005, bit by bit, most significant bit first.
int Crc16(const std::string& bytes) {
    int crc = 0;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c) << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x8005) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return crc;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

const std::string kStuffed("\xFF\xFF\xFD\xFD", 4);
const std::string kUnstuffed("\xFF\xFF\xFD", 3);

// The STS's sign is bit 15, not two's complement.
int SignBit15(int word) { return word & 0x8000 ? -(word & 0x7FFF) : word; }
int ToSignBit15(int value) { return value < 0 ? (-value & 0x7FFF) | 0x8000 : value & 0x7FFF; }

}  // namespace

std::string FakeBus::Take(unsigned char byte) {
    packet_ += static_cast<char>(byte);
    for (;;) {
        const size_t n = packet_.size();
        size_t total = 0;
        bool header = true;
        switch (protocol_) {
        case BusProtocol::Lx16a:
            header = At(packet_, 0) == 0x55 && (n < 2 || At(packet_, 1) == 0x55) && (n < 4 || At(packet_, 3) >= 3);
            if (header && n >= 4) total = At(packet_, 3) + 3;
            break;
        case BusProtocol::Dynamixel2: {
            const int start[] = {0xFF, 0xFF, 0xFD, 0x00};
            for (size_t i = 0; i < 4 && i < n; ++i) header = header && At(packet_, i) == start[i];
            if (header && n >= 7) total = (At(packet_, 5) | At(packet_, 6) << 8) + 7;
            break;
        }
        case BusProtocol::Sts:
            header = At(packet_, 0) == 0xFF && (n < 2 || At(packet_, 1) == 0xFF) && (n < 3 || At(packet_, 2) != 0xFF);
            if (header && n >= 4) total = At(packet_, 3) + 4;
            break;
        }
        if (!header) {
            ++garbled;
            packet_.erase(0, 1);
            if (packet_.empty()) return {};
            continue;
        }
        if (total == 0 || n < total) return {};
        const std::string packet = packet_.substr(0, total);
        bool good;
        if (protocol_ == BusProtocol::Dynamixel2) {
            good = Crc16(packet.substr(0, total - 2)) == (At(packet, total - 2) | At(packet, total - 1) << 8);
        } else {
            good = InvertedSum(packet.substr(0, total - 1), 2) == At(packet, total - 1);
        }
        if (!good) {
            ++badPackets;
            packet_.erase(0, 1);
            continue;
        }
        packet_.erase(0, total);
        return Handle(packet);
    }
}

std::string FakeBus::Handle(const std::string& p) {
    switch (protocol_) {
    case BusProtocol::Lx16a: return Lx16a(At(p, 2), At(p, 4), p.substr(5, p.size() - 6));
    case BusProtocol::Dynamixel2: {
        const std::string body = Replaced(p.substr(7, p.size() - 9), kStuffed, kUnstuffed);
        return Dynamixel2(At(p, 4), At(body, 0), body.substr(1));
    }
    case BusProtocol::Sts: return Sts(At(p, 2), At(p, 4), p.substr(5, p.size() - 6));
    }
    return {};
}

void FakeBus::Goal(int id, int position, int timeMs) {
    requests.push_back({BusRequest::Goal, id, position, timeMs});
    auto servo = servos.find(id);
    if (servo == servos.end()) return;
    servo->second.goal = position;
    if (servo->second.torque) servo->second.present = position - servo->second.sag;
}

void FakeBus::Torque(int id, bool on) {
    requests.push_back({BusRequest::Torque, id, on ? 1 : 0, 0});
    auto servo = servos.find(id);
    if (servo == servos.end()) return;
    // A DYNAMIXEL with its torque on goes to its goal.
    if (on && !servo->second.torque && protocol_ == BusProtocol::Dynamixel2) {
        servo->second.present = servo->second.goal - servo->second.sag;
    }
    servo->second.torque = on;
}

// A servo's answer with these parameters, or nothing from a servo that is
// not there or not answering. A corrupt one says another position and has
// a wrong checksum.
int FakeBus::ReadPosition(int id, int& error) {
    if (!servos.count(id)) return 0;
    const FakeServo& servo = servos[id];
    error = servo.readError;
    // A DYNAMIXEL's alert bit and an STS's alarms leave the data good.
    const int failed = protocol_ == BusProtocol::Dynamixel2 ? error & 0x7F : error & 0x42;
    if (failed != 0) return kFailedReadPosition;
    return servo.present + (corruptReplies > 0 ? 100 : 0);
}

std::string FakeBus::Reply(int id, const std::string& params, int instruction, int error) {
    auto servo = servos.find(id);
    if (servo == servos.end() || !servo->second.answering) return {};
    std::string reply;
    switch (protocol_) {
    case BusProtocol::Lx16a: {
        const std::string body = Byte(id) + Byte(static_cast<int>(params.size()) + 3) + Byte(instruction) + params;
        reply = "\x55\x55" + body + Byte(InvertedSum(body, 0));
        break;
    }
    case BusProtocol::Dynamixel2: {
        const std::string body = Replaced("\x55" + Byte(error) + params, kUnstuffed, kStuffed);
        std::string head("\xFF\xFF\xFD\x00", 4);
        head += Byte(id) + Word(static_cast<int>(body.size()) + 2) + body;
        reply = head + Word(Crc16(head));
        break;
    }
    case BusProtocol::Sts: {
        const std::string body = Byte(id) + Byte(static_cast<int>(params.size()) + 2) + Byte(error) + params;
        reply = "\xFF\xFF" + body + Byte(InvertedSum(body, 0));
        break;
    }
    }
    if (corruptReplies > 0) {
        --corruptReplies;
        reply.back() = static_cast<char>(reply.back() ^ 0x5A);
    }
    return reply;
}

std::string FakeBus::Lx16a(int id, int command, const std::string& params) {
    if (command == 1 && params.size() == 4) {
        Goal(id, At(params, 0) | At(params, 1) << 8, At(params, 2) | At(params, 3) << 8);
        if (servos.count(id)) servos[id].torque = true;  // a move drives the motor
        return {};
    }
    if (command == 31 && params.size() == 1) {
        Torque(id, At(params, 0) != 0);
        return {};
    }
    if (command == 28 && params.empty()) {
        requests.push_back({BusRequest::Read, id, 0, 0});
        const int present = servos.count(id) ? servos[id].present + (corruptReplies > 0 ? 100 : 0) : 0;
        return Reply(id, Word(present), 28);
    }
    if (command == 14 && params.empty()) {
        requests.push_back({BusRequest::Ping, id, 0, 0});
        return Reply(id, Byte(id), 14);
    }
    requests.push_back({BusRequest::Other, id, command, 0});
    return {};
}

std::string FakeBus::Dynamixel2(int id, int instruction, const std::string& params) {
    const int address = params.size() >= 2 ? At(params, 0) | At(params, 1) << 8 : -1;
    if (instruction == 0x83 && params.size() >= 4) {
        const size_t length = At(params, 2) | At(params, 3) << 8;
        for (size_t at = 4; address == 116 && length == 4 && at + 5 <= params.size(); at += 5) {
            const int32_t value = static_cast<int32_t>(At(params, at + 1) | At(params, at + 2) << 8 |
                                                       At(params, at + 3) << 16 |
                                                       static_cast<uint32_t>(At(params, at + 4)) << 24);
            Goal(At(params, at), value, 0);
        }
        for (size_t at = 4; address == 64 && length == 1 && at + 2 <= params.size(); at += 2) {
            Torque(At(params, at), At(params, at + 1) != 0);
        }
        return {};
    }
    if (instruction == 0x02 && address == 132 && params.size() == 4) {
        requests.push_back({BusRequest::Read, id, 0, 0});
        int error = 0;
        const int present = ReadPosition(id, error);
        return Reply(id, Word(present) + Word(present >> 16), 0x55, error);
    }
    if (instruction == 0x03 && address == 64 && params.size() == 3) {
        Torque(id, At(params, 2) != 0);
        return Reply(id, "", 0x55);
    }
    if (instruction == 0x01 && params.empty()) {
        requests.push_back({BusRequest::Ping, id, 0, 0});
        return Reply(id, Word(1060) + Byte(46), 0x55);  // an XL430-W250
    }
    requests.push_back({BusRequest::Other, id, instruction, 0});
    return {};
}

std::string FakeBus::Sts(int id, int instruction, const std::string& params) {
    const int address = params.empty() ? -1 : At(params, 0);
    if (instruction == 0x83 && params.size() >= 2) {
        const size_t length = At(params, 1);
        for (size_t at = 2; address == 42 && length == 6 && at + 7 <= params.size(); at += 7) {
            Goal(At(params, at), SignBit15(At(params, at + 1) | At(params, at + 2) << 8), 0);
        }
        for (size_t at = 2; address == 40 && length == 1 && at + 2 <= params.size(); at += 2) {
            Torque(At(params, at), At(params, at + 1) != 0);
        }
        return {};
    }
    if (instruction == 0x02 && address == 56 && params.size() == 2 && At(params, 1) == 2) {
        requests.push_back({BusRequest::Read, id, 0, 0});
        int error = 0;
        const int present = ReadPosition(id, error);
        return Reply(id, Word(ToSignBit15(present)), 0, error);
    }
    if (instruction == 0x03 && address == 40 && params.size() == 2) {
        Torque(id, At(params, 1) != 0);
        return Reply(id, "", 0);
    }
    if (instruction == 0x01 && params.empty()) {
        requests.push_back({BusRequest::Ping, id, 0, 0});
        return Reply(id, "", 0);
    }
    requests.push_back({BusRequest::Other, id, instruction, 0});
    return {};
}
