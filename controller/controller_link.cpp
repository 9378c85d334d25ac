// The paced link to a controller: the newest pose replaces a waiting one,
// a silent or lost port is noticed, and one that comes back is checked.
#include "controller/controller_link.h"

#include <algorithm>
#include <utility>

#include "controller/commands.h"
#include "text/quote.h"

namespace {

constexpr int64_t kRetryMs = 1000;
// How long a reopened port's answer is waited for beyond its time on the
// wire: a servo's return delay and a USB adapter's latency timer, with room.
constexpr int64_t kCheckAnswerMs = 50;
// How often the port is looked at while that answer is awaited.
constexpr int64_t kCheckPollMs = 2;
// The longest answer a check awaits, for its time on the wire.
constexpr size_t kLongestCheckAnswer = 16;
constexpr int64_t kHangUpCheckMs = 1000;
constexpr int kBitsPerByte = 10;

}  // namespace

int64_t ControllerLink::TransmitMs(size_t count, int baud) {
    const int64_t bits = static_cast<int64_t>(count) * kBitsPerByte * 1000;
    return (bits + baud - 1) / baud;
}

DeviceCheck BoardCheck(const ControllerSettings& settings) {
    DeviceCheck check;
    check.requests = {ProbeCommand(settings)};
    check.answered = [settings](const std::string& request, const std::string& received) {
        const std::string answer = ProbeReply(request, received);
        int errors = 0;
        bool moving = false;
        return answer.size() >= ProbeAnswerLength(settings) &&
               ReadProbeAnswer(settings, answer.substr(0, ProbeAnswerLength(settings)), errors, moving);
    };
    return check;
}

bool ControllerLink::Open(const ControllerSettings& settings, std::string& error) {
    Close();
    if (!port_.Open(settings.port, settings.baud, error)) return false;
    settings_ = settings;
    active_ = true;
    if (!IsBusProtocol(settings.protocol)) check_ = BoardCheck(settings);
    return true;
}

void ControllerLink::Close() {
    port_.Close();
    active_ = false;
    lost_ = false;
    lostReason_.clear();
    current_.clear();
    waiting_ = false;
    writing_.clear();
    written_ = 0;
    readyMs_ = retryMs_ = checkMs_ = 0;
    busyUntilMs_ = -1;
    check_ = DeviceCheck();
    resendOnReturn_ = true;
    checking_ = false;
    checkReceived_.clear();
}

void ControllerLink::Submit(std::string command) {
    if (!active_) return;
    current_ = std::move(command);
    waiting_ = true;
}

void ControllerLink::Lose(int64_t nowMs, const std::string& why) {
    port_.Close();
    lost_ = true;
    lostReason_ = why;
    writing_.clear();
    written_ = 0;
    busyUntilMs_ = -1;
    // The current pose goes out again, whole, once the port is back.
    waiting_ = resendOnReturn_ && !current_.empty();
    retryMs_ = nowMs + kRetryMs;
}

void ControllerLink::Reopen(int64_t nowMs) {
    if (nowMs < retryMs_) return;
    std::string error;
    if (!port_.Open(settings_.port, settings_.baud, error)) {
        lostReason_ = error;
        retryMs_ = nowMs + kRetryMs;
        return;
    }
    if (check_.requests.empty()) return Trust(nowMs);
    checkRequest_ = 0;
    StartCheck(nowMs);
}

void ControllerLink::StartCheck(int64_t nowMs) {
    checking_ = true;
    checkReceived_.clear();
    port_.DiscardInput();
    const std::string& request = check_.requests[checkRequest_];
    std::string error;
    const long taken = port_.Write(request.data(), request.size(), error);
    if (taken < 0) {
        checking_ = false;
        return Lose(nowMs, error);
    }
    // A partial write is no question asked: the answer is given up at once.
    const size_t wire = 2 * request.size() + kLongestCheckAnswer;
    checkEndMs_ = static_cast<size_t>(taken) < request.size()
                      ? nowMs
                      : nowMs + TransmitMs(wire, settings_.baud) + kCheckAnswerMs;
}

// Reads what the device answered; trusts it once the check takes the
// answer, asks the next request when the time is up, and gives the port
// up when none was answered.
void ControllerLink::ContinueCheck(int64_t nowMs) {
    char buffer[256];
    std::string error;
    for (size_t read = 0; read < kMostBytesATurn; read += sizeof buffer) {
        const long got = port_.Read(buffer, sizeof buffer, error);
        if (got < 0) {
            checking_ = false;
            return Lose(nowMs, error);
        }
        if (got == 0) break;
        // More than any answer is not an answer: keep only its end.
        checkReceived_.append(buffer, static_cast<size_t>(got));
        if (checkReceived_.size() > kMostBytesATurn) checkReceived_.erase(0, checkReceived_.size() - kMostBytesATurn);
    }
    if (check_.answered(check_.requests[checkRequest_], checkReceived_)) return Trust(nowMs);
    if (nowMs < checkEndMs_) return;
    if (++checkRequest_ < check_.requests.size()) return StartCheck(nowMs);
    checking_ = false;
    Lose(nowMs, "the device on " + Printable(settings_.port, kShownPortLength) + " does not answer as the " +
                    ProtocolName(settings_.protocol) + " did");
}

void ControllerLink::Trust(int64_t nowMs) {
    checking_ = false;
    checkReceived_.clear();
    lost_ = false;
    lostReason_.clear();
    readyMs_ = nowMs;
    checkMs_ = nowMs + kHangUpCheckMs;
}

// Hands over the rest of the command in hand, then the waiting one when
// its time has come.
void ControllerLink::Continue(int64_t nowMs) {
    std::string error;
    if (written_ < writing_.size()) {
        long taken = port_.Write(writing_.data() + written_, writing_.size() - written_, error);
        if (taken < 0) return Lose(nowMs, error);
        written_ += static_cast<size_t>(taken);
        if (written_ < writing_.size()) return WaitForDriver(nowMs, writing_.size() - written_);
    }
    busyUntilMs_ = -1;
    if (!waiting_ || nowMs < readyMs_) return;
    long queued = port_.Queued();
    if (queued > 0) return WaitForDriver(nowMs, static_cast<size_t>(queued));
    writing_ = current_;
    written_ = 0;
    waiting_ = false;
    readyMs_ = nowMs + TransmitMs(writing_.size(), settings_.baud);
    long taken = port_.Write(writing_.data(), writing_.size(), error);
    if (taken < 0) return Lose(nowMs, error);
    written_ = static_cast<size_t>(taken);
    if (written_ < writing_.size()) WaitForDriver(nowMs, writing_.size() - written_);
}

// The driver holds count bytes it has not sent, or had no room: look again
// once they can have gone out.
void ControllerLink::WaitForDriver(int64_t nowMs, size_t count) {
    busyUntilMs_ = nowMs + std::max<int64_t>(1, TransmitMs(count, settings_.baud));
}

void ControllerLink::CheckHangUp(int64_t nowMs) {
    if (nowMs < checkMs_) return;
    checkMs_ = nowMs + kHangUpCheckMs;
    if (port_.HungUp()) Lose(nowMs, "the port " + Printable(settings_.port, kShownPortLength) + " hung up");
}

void ControllerLink::Poll(int64_t nowMs) {
    if (!active_) return;
    lastPollMs_ = nowMs;
    if (lost_) {
        if (checking_) ContinueCheck(nowMs);
        else Reopen(nowMs);
        if (lost_) return;
    }
    CheckHangUp(nowMs);
    if (lost_) return;
    Continue(nowMs);
}

void ControllerLink::Receive(int64_t nowMs, std::string& bytes) {
    if (!active_ || lost_) return;
    char buffer[256];
    std::string error;
    // Bounded: what a flood leaves waits in the driver for the next turn.
    for (size_t read = 0; read < kMostBytesATurn; read += sizeof buffer) {
        const long got = port_.Read(buffer, sizeof buffer, error);
        if (got < 0) return Lose(nowMs, error);
        if (got == 0) return;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

int64_t ControllerLink::NextWakeMs() const {
    if (!active_) return -1;
    if (checking_) return std::min(checkEndMs_, lastPollMs_ + kCheckPollMs);
    if (lost_) return retryMs_;
    int64_t wake = checkMs_;
    if (written_ < writing_.size()) wake = std::min(wake, busyUntilMs_);
    else if (waiting_) wake = std::min(wake, std::max(readyMs_, busyUntilMs_));
    return wake;
}

std::string ControllerLink::Title() const {
    if (checking_) return "controller back: checking it is the same";
    if (lost_) return "controller lost, retrying";
    return std::string(ProtocolName(settings_.protocol)) + " on " + Printable(settings_.port, kShownPortLength);
}
