// Serial bus servos' packets: pure functions from ids and positions to the
// bytes on the wire, and a reader that finds the servos' replies in what
// comes back, as each maker's manual gives them. Each protocol's bytes are
// made in one place, its dialect (bus_dialect.h); the functions of the
// three protocols below are the dialects' own, named for the tests and the
// fake servos.
//   lx16a       55 55 ID LEN CMD PARAMS... SUM        (Hiwonder/LewanSoul)
//   dynamixel2  FF FF FD 00 ID LEN_L LEN_H INST PARAMS... CRC_L CRC_H
//                                                     (ROBOTIS Protocol 2.0)
//   sts         FF FF ID LEN INST PARAMS... SUM       (Feetech STS)
// Words are little-endian in all three.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controller/bus_dialect.h"

// ---------------------------------------------------------------------------
// LX-16A: the checksum is the low byte of ~(ID + LEN + CMD + params), LEN
// counting itself, CMD, the parameters and the checksum.
// ---------------------------------------------------------------------------
std::string Lx16aPacket(int id, int command, const std::string& params);
// SERVO_MOVE_TIME_WRITE (1): to position 0..1000 in timeMs 0..30000.
std::string Lx16aMoveTime(int id, int position, int timeMs);
// SERVO_POS_READ (28); the answer holds a signed 16-bit position.
std::string Lx16aPositionRead(int id);
// SERVO_LOAD_OR_UNLOAD_WRITE (31): 1 drives the motor, 0 lets it go.
std::string Lx16aTorque(int id, bool on);
// SERVO_ID_READ (14), which answers with the servo's id.
std::string Lx16aIdRead(int id);

// ---------------------------------------------------------------------------
// DYNAMIXEL Protocol 2.0: the CRC-16 of the manual (polynomial 0x8005,
// started at 0, not reflected) over every byte from the header to the last
// parameter; FF FF FD within the instruction and parameters is followed by
// an extra FD, which LEN counts and the CRC covers.
// ---------------------------------------------------------------------------
uint16_t Dynamixel2Crc(const std::string& bytes);
std::string Dynamixel2Packet(int id, int instruction, const std::string& params);
std::string Dynamixel2Ping(int id);
// Read (2) of length bytes from address.
std::string Dynamixel2Read(int id, int address, int length);
// Torque Enable (64) written with 1 or 0.
std::string Dynamixel2Torque(int id, bool on);
// One Sync Write (0x83) of Goal Position (116, four bytes) to every servo.
std::string Dynamixel2GoalPositions(const std::vector<ServoGoal>& goals);
// Present Position (132, four bytes) of one servo.
std::string Dynamixel2PositionRead(int id);

// ---------------------------------------------------------------------------
// Feetech STS: the checksum is the low byte of ~(ID + LEN + INST + params),
// LEN counting INST, the parameters and the checksum.
// ---------------------------------------------------------------------------
std::string StsPacket(int id, int instruction, const std::string& params);
std::string StsPing(int id);
std::string StsRead(int id, int address, int length);
// Torque enable (40) written with 1 or 0 (never 128, which would make the
// servo's present position its new middle).
std::string StsTorque(int id, bool on);
// One Sync Write (0x83) of the goal position block (42: position, time 0,
// speed 0, six bytes) to every servo. A position's sign is bit 15.
std::string StsGoalPositions(const std::vector<ServoGoal>& goals);
// Present position (56, two bytes) of one servo.
std::string StsPositionRead(int id);

// Every servo's goal as one command that no servo answers: one
// move-with-time per servo for the lx16a, one Sync Write for the others
// (for one servo too: a Write's status would meet the next packet on the
// one wire).
std::string BusGoals(BusProtocol protocol, const std::vector<ServoGoal>& goals, int timeMs);
// The request for one servo's present position.
std::string BusPositionRead(BusProtocol protocol, int id);
// Every one of these servos' torque in one command that no servo answers:
// the lx16a's load command a servo, one Sync Write for the others (a
// unicast Write's status reply would meet the next request on the wire).
std::string BusTorqueAll(BusProtocol protocol, const std::vector<int>& ids, bool on);
std::string BusPing(BusProtocol protocol, int id);

// Finds replies in the bytes that come back. A half-duplex adapter hands
// back what was sent before the answer: the reader is told each request
// and skips its echo by what it is, byte for byte, never by a count; a
// whole packet equal to one of the last requests (an echo behind noise, or
// one that came late) is passed over too. Bytes that start no packet are
// passed over; a packet whose checksum or CRC is wrong is dropped and
// counted, never used, and the search goes on from the byte after its
// first.
class BusReader {
public:
    explicit BusReader(BusProtocol protocol) : dialect_(&DialectOf(protocol)) {}

    // A request went out: its echo, should it come, is not an answer. It
    // comes after the echoes of those sent before it that have not come.
    void Sent(const std::string& request);
    void Feed(const std::string& bytes);
    // The next whole reply, if one has come.
    bool Next(BusReply& reply);
    // Forgets what was received and any echo still awaited.
    void Clear();

    size_t BadPackets() const { return bad_; }

private:
    size_t Size() const { return buffer_.size() - front_; }
    // Passes over count bytes at the front; the bytes before the front are
    // let go in one move, never one at a time, so that any flood of noise
    // costs time in proportion to its length.
    void Drop(size_t count);
    // What the packet at the front is: its whole length, 0 while it is
    // incomplete, or -1 when the front starts none.
    long FrameLength() const;
    // Whether a whole packet is one of the last requests' own bytes.
    bool WasSent(const std::string& frame) const;
    static constexpr size_t kRecentRequests = 4;
    bool Decode(size_t length, BusReply& reply);

    const BusDialect* dialect_;
    std::string buffer_;
    size_t front_ = 0;  // where in buffer_ what is not yet read starts
    std::string echo_;  // what of the requests sent has not come back yet
    std::vector<std::string> recent_;  // the last requests sent
    size_t bad_ = 0;
};

// What a reply says went wrong, empty when nothing did: a DYNAMIXEL
// status's error number ("Result Fail (error 0x01)"; the alert bit alone
// only says the servo has a hardware alarm, and its data stands), an STS
// status's sensor or instruction error bits (its voltage, temperature,
// current and overload bits are alarms like the DYNAMIXEL's alert). The
// lx16a's replies carry no error.
std::string ReplyFailure(BusProtocol protocol, const BusReply& reply);

// A reply's position in the servo's units: lx16a and dynamixel2 as
// two's-complement words (two and four bytes), sts with bit 15 as the
// sign. False when the packet is not a position's answer (a DYNAMIXEL
// packet that is no status, an lx16a one of another command) or says the
// read failed (ReplyFailure).
bool ReplyPosition(BusProtocol protocol, const BusReply& reply, int& position);
// Whether the packet is a servo's answer to a ping (lx16a: to the id read).
bool ReplyAnswersPing(BusProtocol protocol, const BusReply& reply);
// A Ping's model number (dynamixel2: two bytes), or -1 where the protocol
// reports none.
int ReplyModel(BusProtocol protocol, const BusReply& reply);
