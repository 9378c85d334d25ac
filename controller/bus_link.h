// The link to serial bus servos: the paced link's poses, and between them
// the servos' present positions read one servo at a time. It never waits:
// the owner calls Poll whenever NextWakeMs comes round (and after each
// submit), handing in the time.
//
// One exchange at a time is on the line: a read request, then its reply or
// its time running out. A pose or a torque command that comes meanwhile
// waits for that one exchange and then goes before any further read, so a
// read never holds a newer pose back by more than one exchange. During a
// drag, poses and reads take turns: one read after each pose, so that the
// real leg is seen while it moves. A whole leg is read at most ten times a
// second.
//
// The first pose after the port opens (or comes back) also turns every
// servo's torque on, as a DYNAMIXEL needs before it moves.
//
// A half-duplex adapter hands back everything sent: the reader is told
// each command and skips its echo by what it is; a reply whose checksum or
// CRC is wrong is counted and never used, and a servo that does not answer
// in time is marked silent until it answers again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controller/bus_packets.h"
#include "controller/controller_link.h"
#include "controller/controller_settings.h"
#include "kinematics/leg_description.h"

// What one joint's servo last said.
struct ServoReading {
    bool answered = false;  // its last read was answered
    int position = 0;       // then, in the servo's own units
    // What its newest reply said went wrong ("Result Fail (error 0x01)"),
    // empty when nothing did. Such a reply holds no position: answered and
    // position stay as the last good reply left them.
    std::string failure;
};

class BusLink {
public:
    // The longest a reply is waited for beyond the bytes' time on the
    // wire: a servo's return delay (DYNAMIXEL's default is 0.5 ms) and a
    // USB adapter's latency timer (an FTDI chip's default is 16 ms).
    static constexpr int64_t kReplyWaitMs = 20;
    // A whole leg is read no more often than this.
    static constexpr int64_t kReadPeriodMs = 100;
    // How often the port is looked at while a reply is awaited.
    static constexpr int64_t kReplyPollMs = 2;

    // Opens the settings' port for the joints' servo ids (none: a joint
    // without a servo on the bus); false with a one-line error.
    bool Open(const ControllerSettings& settings, const std::array<std::optional<int>, kJointCount>& ids,
              std::string& error);
    // The same for any number of servos, each with the name the title
    // gives it when it is silent ("lf hip"): a whole robot's.
    bool Open(const ControllerSettings& settings, const std::vector<std::optional<int>>& ids,
              const std::vector<std::string>& names, std::string& error);
    void Close();
    // What the title calls the first joint of a leg's servos: yaw, or roll
    // (before or after the leg's Open).
    void NameFirstJoint(FirstJoint first);

    // The newest pose's command; replaces one still waiting. Ignored while
    // the torque is off: the servos are being moved by hand.
    void SubmitPose(std::string command);
    // Torque off lets every servo go; torque on first sends poseFirst, the
    // goal the servos are to hold (their present pose), so that they do
    // not jump to an old goal. Never replaced by a later pose.
    void SetTorque(bool on, const std::string& poseFirst = std::string());
    // The torque asked for last.
    bool TorqueOn() const { return torqueOn_; }
    // The torque the servos were last told, by a command the port took
    // whole: what they are doing, whatever was asked since. A change asked
    // while the port is lost is told once it is back.
    bool TorqueTold() const { return torqueTold_; }

    void Poll(int64_t nowMs);
    int64_t NextWakeMs() const;

    bool Lost() const { return link_.Lost(); }
    // In the order of the ids given to Open.
    const std::vector<ServoReading>& Readings() const { return readings_; }
    // Goes up by one whenever a reading changes, for redrawing.
    uint64_t ReadingsVersion() const { return version_; }
    // Whole readings of the leg (or robot), every servo asked once: how many so far,
    // and the time handed to Poll when the last one ended. A pose taken
    // from the readings is one of these, never a mix of one joint's new
    // reading with the others' old ones.
    uint64_t LegReadings() const { return legReadings_; }
    int64_t LastLegReadingMs() const { return lastLegReadingMs_; }
    // The joints with a servo, and how many of them answered last time.
    int Servos() const;
    int Answering() const;
    size_t BadPackets() const { return reader_.BadPackets(); }
    // "lx16a on /dev/ttyUSB0, 3 of 3 servos answering", naming the silent
    // joints; before the first whole read of the leg, no count.
    std::string Title() const;

private:
    void Receive(int64_t nowMs);
    void Take(const BusReply& reply);
    void NoteTorqueTold();
    void EndExchange(bool answered);
    void StartWrites(int64_t nowMs);
    void StartRead(int64_t nowMs);
    int NextServo(int from) const;
    int Count() const { return static_cast<int>(ids_.size()); }
    std::vector<int> IdList() const;
    bool ReadDue(int64_t nowMs) const;

    ControllerSettings settings_;
    BusProtocol protocol_ = BusProtocol::Lx16a;
    std::vector<std::optional<int>> ids_;
    std::vector<std::string> names_;
    FirstJoint first_ = FirstJoint::kYaw;
    ControllerLink link_;
    BusReader reader_{BusProtocol::Lx16a};
    bool active_ = false;
    bool wasLost_ = false;

    bool torqueOn_ = true;
    bool torqueTold_ = true;
    std::optional<bool> torqueSending_;  // in the command the port is taking
    bool needTorqueOn_ = true;  // the next pose turns the torque on
    std::string pose_;       // the newest pose, sent again after a lost port
    bool poseWaiting_ = false;
    std::string urgent_;     // torque commands, sent in order, never replaced
    bool urgentTorque_ = true;  // what the last of them asks

    bool inExchange_ = false;
    int exchangeJoint_ = 0;
    int64_t exchangeEndMs_ = 0;
    int nextJoint_ = 0;         // the servo the next read asks
    int64_t nextCycleMs_ = 0;   // when the next whole-leg read may start
    bool cycleDone_ = false;    // a whole leg has been read once
    int64_t lastPollMs_ = 0;
    bool lastWasRead_ = false;
    size_t lastWriteBytes_ = 0;  // the last write command, maybe still on the wire

    std::vector<ServoReading> readings_;
    uint64_t version_ = 0;
    uint64_t legReadings_ = 0;
    int64_t lastLegReadingMs_ = 0;
};
