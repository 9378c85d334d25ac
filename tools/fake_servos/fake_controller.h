// A servo controller on the far side of a pseudo-terminal, for tests: the
// program under test opens Path() as its serial port, and a thread here
// reads what it writes, parses SSC-32 group moves and Maestro commands byte
// by byte, and answers their probes; or, for a bus protocol, is a bus of
// servos (fake_bus.h) that answer their reads. It can read at a given baud rate's
// pace, hang up like a pulled USB cable, and come back as a new
// pseudo-terminal behind the same path, as /dev/serial/by-id links do.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/commands.h"
#include "fake_bus.h"

// Milliseconds of the steady clock, the time the tests give the link.
int64_t NowMs();

// Polls a link (ControllerLink, BusLink) with the real clock every
// millisecond until done() holds or timeoutMs pass.
template <class Link>
bool PollUntil(Link& link, const std::function<bool()>& done, int timeoutMs) {
    const int64_t end = NowMs() + timeoutMs;
    while (!done()) {
        if (NowMs() >= end) return false;
        link.Poll(NowMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Ssc32Move {
    std::vector<ServoValue> pulses;
    int moveMs = 0;  // 0 when the move had no T
};

struct MaestroTarget {
    int device = -1;  // -1 for the compact protocol
    int channel = 0;
    int quarters = 0;
};

// A whole command as it arrived, and when its last byte was read.
struct ReceivedCommand {
    std::string bytes;
    int64_t ms = 0;
};

class FakeController {
public:
    // readBaud 0 reads as fast as bytes come; otherwise no faster than a
    // line at that rate delivers them.
    explicit FakeController(Protocol protocol, int readBaud = 0);
    ~FakeController();
    FakeController(const FakeController&) = delete;
    FakeController& operator=(const FakeController&) = delete;

    // The port's path, a symbolic link to the pseudo-terminal; empty when
    // one could not be made.
    const std::string& Path() const { return link_; }

    // Whether probes are answered, and the Maestro's error bits in answers.
    void Answer(bool answering, int errors = 0);
    // Every byte read is written back at once, before any answer, as a
    // half-duplex adapter or a loopback does.
    void Echo(bool echoing);
    // Answers only while the program has the port at this baud rate, as a
    // controller does not understand a probe sent at another one.
    void AnswerOnlyAt(int baud);

    // The pseudo-terminal and its link go away: the program's port hangs up.
    void HangUp();
    // A new pseudo-terminal behind the same path.
    void ComeBack();

    // Bus servos: one at this id, standing at present.
    void AddServo(int id, int present);
    // Moves it, as a hand does with its torque off.
    void MoveByHand(int id, int present);
    void Silence(int id, bool silent);
    // It stands this far below its goal, as under a load.
    void Sag(int id, int units);
    // The next count replies say another position and have a wrong
    // checksum or CRC.
    void CorruptReplies(int count);
    // A zero byte before the echo of what was read, as a line switching
    // direction may give.
    void NoisyEchoes(bool noisy);
    // Noise before every reply, and replies written in two pieces.
    void GarbleReplies(bool garble);
    void SplitReplies(bool split);
    // Garbage written as fast as the terminal takes it, far beyond any
    // line's rate, as a USB device that ignores the rate or a second
    // writer on the terminal gives; about one byte in four a packet's
    // first, so that the reader keeps finding headers that lead nowhere.
    void Flood(bool flooding);
    // Position reads of this servo answered with this error byte.
    void FailReads(int id, int error);
    // Bytes the program sent while a servo was answering on the one-wire
    // bus: each garbles the answer and the packet it belongs to.
    int Collisions();
    std::vector<BusRequest> Requests();
    FakeServo Servo(int id);
    // Packets that came with a wrong checksum or CRC.
    int BadPackets();

    std::string Bytes();
    std::vector<ReceivedCommand> Commands();
    std::vector<Ssc32Move> Moves();
    std::vector<MaestroTarget> Targets();
    int Queries();
    // Bytes that fit no command of the protocol.
    int Garbled();

    // Waits until done() holds, at most timeoutMs; done is called with the
    // controller's lock free.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);

private:
    void OpenTerminal();
    void CloseTerminal();
    void ReleaseTerminal(std::unique_lock<std::mutex>& lock);
    void ReadLoop();
    void Take(unsigned char byte, int64_t ms);
    void TakeSsc32(unsigned char byte, int64_t ms);
    void TakeMaestro(unsigned char byte, int64_t ms);
    void Finish(int64_t ms);
    void Reply(const std::string& bytes);
    void WriteFlood();
    // A bus byte on the wire at the line's pace; true when it met a reply.
    bool OnWire();
    void SendReplyOnWire(const std::string& reply);
    void DeliverReply();

    const Protocol protocol_;
    const int readBaud_;
    std::string dir_;
    std::string link_;

    std::mutex mutex_;
    int master_ = -1;
    int slave_ = -1;
    int guard_ = -1;               // the process whose session owns the terminal
    bool stop_ = false;
    bool polling_ = false;         // the reader is in poll() on master_
    bool closing_ = false;         // a hang-up waits for that poll to end
    std::condition_variable pollEnded_;
    bool answering_ = true;
    bool echoing_ = false;
    int errors_ = 0;
    int answerBaud_ = 0;
    int64_t paceStartMs_ = 0;
    int64_t pacedBytes_ = 0;

    std::string bytes_;
    std::string command_;          // the command being parsed
    size_t maestroNeeds_ = 0;      // bytes a Maestro command still needs
    std::vector<ReceivedCommand> commands_;
    std::vector<Ssc32Move> moves_;
    std::vector<MaestroTarget> targets_;
    int queries_ = 0;
    int garbled_ = 0;

    std::unique_ptr<FakeBus> bus_;
    bool garbleReplies_ = false;
    bool noisyEchoes_ = false;
    bool splitReplies_ = false;
    bool flooding_ = false;
    uint32_t floodSeed_ = 12345;

    std::thread reader_;
    std::thread flooder_;

    // The one wire of a bus: when the last byte the program sent was on
    // it, and the reply a servo is sending, handed to the program once it
    // has crossed the line (after the servo's return delay).
    int64_t lastByteWireUs_ = 0;
    std::string replyOnWire_;
    int64_t replyEndUs_ = 0;
    bool replyGarbled_ = false;
    int collisions_ = 0;
};
