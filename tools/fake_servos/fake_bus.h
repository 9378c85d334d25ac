// Serial bus servos as the far side of a test's pseudo-terminal sees them:
// packets decoded byte by byte with their checksums and CRCs checked by
// code of their own (not the program's), and servos that answer as the
// makers' manuals say. The FakeController feeds it and writes its replies.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controller/bus_packets.h"

struct FakeServo {
    int goal = 0;
    int present = 0;
    bool torque = true;
    bool answering = true;
    int sag = 0;  // where it stands below its goal under load
    // Position reads answered with this error byte (DYNAMIXEL, STS) and a
    // position that is not where it stands.
    int readError = 0;
};

// The position a failed read's reply claims, which a reader must not show.
constexpr int kFailedReadPosition = 3333;

// What one decoded packet asked for.
struct BusRequest {
    enum Kind { Goal, Read, Torque, Ping, Other } kind = Other;
    int id = 0;
    int value = 0;   // Goal: position; Torque: 1 or 0
    int timeMs = 0;  // Goal: the lx16a's move time
};

class FakeBus {
public:
    explicit FakeBus(BusProtocol protocol) : protocol_(protocol) {}

    // Takes one byte from the wire; returns what the servos answer once a
    // whole packet has come (empty otherwise).
    std::string Take(unsigned char byte);

    std::map<int, FakeServo> servos;
    std::vector<BusRequest> requests;
    int badPackets = 0;     // packets whose checksum or CRC was wrong
    int garbled = 0;        // bytes that began no packet
    int corruptReplies = 0; // this many replies go out with a wrong checksum

private:
    std::string Handle(const std::string& packet);
    std::string Lx16a(int id, int command, const std::string& params);
    std::string Dynamixel2(int id, int instruction, const std::string& params);
    std::string Sts(int id, int instruction, const std::string& params);
    void Goal(int id, int position, int timeMs);
    void Torque(int id, bool on);
    std::string Reply(int id, const std::string& params, int instruction, int error = 0);
    // What a position read answers: where it stands, or a failure.
    int ReadPosition(int id, int& error);

    BusProtocol protocol_;
    std::string packet_;
};
