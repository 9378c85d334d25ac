// One bus protocol's own bytes: the packets it sends, where a packet ends in
// what comes back, and what a reply says. Each protocol has one dialect,
// in its own file (lx16a_dialect.cpp, dynamixel2_dialect.cpp,
// sts_dialect.cpp); everything else asks the dialect, never the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class BusProtocol { Lx16a, Dynamixel2, Sts };

// One servo's goal in its own position units.
struct ServoGoal {
    int id;
    int position;
};

// The broadcast id of every protocol: all servos act, none answers.
constexpr int kBroadcastId = 0xFE;

// A servo's answer: its id, its error byte (0 for the lx16a, which has
// none) and its parameters, unstuffed.
struct BusReply {
    int id = 0;
    int instruction = 0;  // lx16a: the command; dynamixel2: 0x55 for a status
    int error = 0;
    std::string params;
};

class BusDialect {
public:
    virtual ~BusDialect() = default;

    // Every servo's goal as one command that no servo answers.
    virtual std::string Goals(const std::vector<ServoGoal>& goals, int timeMs) const = 0;
    // The request for one servo's present position.
    virtual std::string PositionRead(int id) const = 0;
    // Every one of these servos' torque in one command no servo answers.
    virtual std::string TorqueAll(const std::vector<int>& ids, bool on) const = 0;
    // A request every servo of the protocol answers.
    virtual std::string Ping(int id) const = 0;

    // The byte every packet starts with, to find the next one past noise.
    virtual char StartByte() const = 0;
    // What the n bytes at p begin: a packet of the returned length, an
    // incomplete one (0), or none (-1).
    virtual long FrameLength(const uint8_t* p, size_t n) const = 0;
    // A whole packet taken apart; false when its checksum is wrong.
    virtual bool Decode(const std::string& packet, BusReply& reply) const = 0;

    // What the reply says went wrong, empty when nothing did.
    virtual std::string Failure(const BusReply& reply) const = 0;
    // The position a reply holds, read as the protocol writes it; false
    // when it is no position's answer.
    virtual bool Position(const BusReply& reply, int& position) const = 0;
    virtual bool AnswersPing(const BusReply& reply) const = 0;
    // The model number a ping's answer reports, or -1.
    virtual int Model(const BusReply&) const { return -1; }
};

const BusDialect& DialectOf(BusProtocol protocol);

// A packet no longer than this is taken for one; anything longer is noise.
constexpr long kLongestBusPacket = 1024;
