// The paced sender between the window and the servo controller. It never
// waits: the owner submits each new pose's command and calls Poll whenever
// NextWakeMs comes round (and after each Submit), handing in the time.
//
// A command is handed to the port only once the one before has had time to
// go out at the baud rate (ten bits a byte on the wire: start, eight data,
// stop) and, where the driver says, once its output queue is empty. Until
// then only the newest command waits: a newer Submit replaces it, so a fast
// drag sends the latest pose at the line's pace instead of a growing
// backlog. A command that the driver took in part is finished before
// anything else, so commands are never cut or interleaved.
//
// A write error or a hang-up closes the port and marks the link lost; it
// tries to open the port again once a second. A port that opens again may
// be another device (a pseudo-terminal's number or a ttyUSB name given to
// the next one plugged in): the link first asks it what the device
// check says, and only a device that answers as the controller did is
// sent the current command again; one that does not is closed, and tried
// again a second later.
//
// What arrives is read at most kMostBytesATurn at a time, so that a port
// flooded faster than the line's rate cannot hold the window's loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controller/controller_settings.h"
#include "controller/serial_port.h"

// What a port that came back is asked before it is trusted: each request
// in turn, one at a time, until answered() takes what came back since it
// went out.
struct DeviceCheck {
    std::vector<std::string> requests;
    std::function<bool(const std::string& request, const std::string& received)> answered;
};

// The check of a servo board: the SSC-32's "Q\r" answered by '.' or '+',
// the Maestro's Get Errors by its two bytes.
DeviceCheck BoardCheck(const ControllerSettings& settings);

class ControllerLink {
public:
    static constexpr size_t kMostBytesATurn = 4096;

    // Opens the settings' port; false with a one-line error when it cannot.
    // A board's port is checked with BoardCheck when it comes back.
    bool Open(const ControllerSettings& settings, std::string& error);
    // What a port that comes back must answer (bus servos: a ping).
    void CheckOnReturn(DeviceCheck check) { check_ = std::move(check); }
    // Whether the command in hand when the port was lost goes out again
    // once it is back: a board's pose does; a bus link sends its own newest
    // pose, and a read request sent again would be answered with nobody
    // waiting, over the next packet.
    void ResendOnReturn(bool resend) { resendOnReturn_ = resend; }
    // Closes the port and forgets what was waiting: nothing more is sent.
    void Close();

    // The newest command; replaces one still waiting.
    void Submit(std::string command);
    // Does what is due at nowMs: finishes a command the driver took in
    // part, hands over the waiting one when pacing allows, notices a lost
    // port, tries to reopen one.
    void Poll(int64_t nowMs);
    // When Poll next has something to do, or -1 when never. While the port
    // is open and idle that is its once-a-second check for a hang-up.
    int64_t NextWakeMs() const;

    // Appends what has arrived from the port, without waiting; a port that
    // fails to read is lost like one that fails to write.
    void Receive(int64_t nowMs, std::string& bytes);

    bool Lost() const { return lost_; }
    // Whether every submitted command has been handed to the port.
    bool Idle() const { return !waiting_ && written_ >= writing_.size(); }
    // For the window's title: "ssc32 on /dev/ttyUSB0", or "controller lost,
    // retrying".
    std::string Title() const;
    // Why the link was lost, for a log or a status line.
    const std::string& LostReason() const { return lostReason_; }

    // How long count bytes take on the wire at the baud rate, in whole
    // milliseconds rounded up.
    static int64_t TransmitMs(size_t count, int baud);

private:
    void Lose(int64_t nowMs, const std::string& why);
    void Reopen(int64_t nowMs);
    void StartCheck(int64_t nowMs);
    void ContinueCheck(int64_t nowMs);
    void Trust(int64_t nowMs);
    void Continue(int64_t nowMs);
    void CheckHangUp(int64_t nowMs);
    void WaitForDriver(int64_t nowMs, size_t count);

    ControllerSettings settings_;
    SerialPort port_;
    bool active_ = false;         // opened once and not closed since
    bool lost_ = false;
    std::string lostReason_;
    std::string current_;         // the newest command, sent again on reopening
    bool waiting_ = false;        // current_ has not been handed over yet
    std::string writing_;         // the command being handed over
    size_t written_ = 0;          // how much of writing_ the driver has taken
    int64_t readyMs_ = 0;         // when the previous command has gone out
    int64_t retryMs_ = 0;         // when to try reopening a lost port
    int64_t checkMs_ = 0;         // when to look for a hang-up next
    int64_t busyUntilMs_ = -1;    // when to look again at a driver that was busy

    DeviceCheck check_;
    bool resendOnReturn_ = true;
    bool checking_ = false;       // a reopened port is being asked what it is
    size_t checkRequest_ = 0;     // which of the check's requests is out
    std::string checkReceived_;   // what came back since it went out
    int64_t checkEndMs_ = 0;      // when its answer is given up
    int64_t lastPollMs_ = 0;
};
