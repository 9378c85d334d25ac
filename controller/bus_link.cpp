// Bus servos driven from the window: poses and torque sent, positions read
// back one servo at a time, never over a servo's reply.
#include "controller/bus_link.h"

#include <algorithm>
#include <utility>

namespace {

// The longest reply any read here gets (a DYNAMIXEL status with four bytes
// of position), for the time it takes on the wire.
constexpr size_t kLongestReply = 15;

}  // namespace

bool BusLink::Open(const ControllerSettings& settings, const std::array<std::optional<int>, kJointCount>& ids,
                   std::string& error) {
    std::vector<std::string> names;
    for (int j = 0; j < kJointCount; ++j) names.push_back(JointName(static_cast<Joint>(j), first_));
    return Open(settings, std::vector<std::optional<int>>(ids.begin(), ids.end()), names, error);
}

void BusLink::NameFirstJoint(FirstJoint first) {
    first_ = first;
    if (names_.size() == kJointCount) names_[0] = JointName(kYawJoint, first);
}

bool BusLink::Open(const ControllerSettings& settings, const std::vector<std::optional<int>>& ids,
                   const std::vector<std::string>& names, std::string& error) {
    Close();
    if (!link_.Open(settings, error)) return false;
    settings_ = settings;
    protocol_ = BusProtocolOf(settings.protocol);
    reader_ = BusReader(protocol_);
    ids_ = ids;
    names_ = names;
    readings_.assign(ids_.size(), ServoReading{});
    active_ = true;
    // A port that comes back must hold one of these servos: each is pinged
    // in turn until one answers.
    DeviceCheck check;
    std::vector<std::pair<std::string, int>> pings;
    for (int id : IdList()) {
        pings.emplace_back(BusPing(protocol_, id), id);
        check.requests.push_back(pings.back().first);
    }
    const BusProtocol protocol = protocol_;
    check.answered = [protocol, pings](const std::string& request, const std::string& received) {
        BusReader reader(protocol);
        reader.Sent(request);
        reader.Feed(received);
        BusReply reply;
        for (const auto& [ping, id] : pings) {
            if (ping != request) continue;
            while (reader.Next(reply)) {
                if (reply.id == id && ReplyAnswersPing(protocol, reply)) return true;
            }
        }
        return false;
    };
    link_.CheckOnReturn(std::move(check));
    link_.ResendOnReturn(false);
    return true;
}

void BusLink::Close() {
    link_.Close();
    active_ = false;
    wasLost_ = false;
    torqueOn_ = true;
    torqueTold_ = true;
    torqueSending_.reset();
    pose_.clear();
    poseWaiting_ = false;
    urgent_.clear();
    inExchange_ = false;
    nextJoint_ = 0;
    nextCycleMs_ = 0;
    cycleDone_ = false;
    // As if a read had just been: the first pose goes before any read.
    lastWasRead_ = true;
    needTorqueOn_ = true;
    readings_.assign(ids_.size(), ServoReading{});
    reader_.Clear();
}

void BusLink::SubmitPose(std::string command) {
    if (!active_ || !torqueOn_) return;
    pose_ = std::move(command);
    poseWaiting_ = true;
}

void BusLink::SetTorque(bool on, const std::string& poseFirst) {
    if (!active_) return;
    torqueOn_ = on;
    if (on) {
        urgent_ += poseFirst;
        pose_ = poseFirst;
    }
    poseWaiting_ = false;
    needTorqueOn_ = false;
    urgent_ += BusTorqueAll(protocol_, IdList(), on);
    urgentTorque_ = on;
}

std::vector<int> BusLink::IdList() const {
    std::vector<int> ids;
    for (const std::optional<int>& id : ids_) {
        if (id) ids.push_back(*id);
    }
    return ids;
}

int BusLink::Servos() const {
    return static_cast<int>(std::count_if(ids_.begin(), ids_.end(), [](const std::optional<int>& id) { return id.has_value(); }));
}

int BusLink::Answering() const {
    if (link_.Lost()) return 0;
    int count = 0;
    for (size_t j = 0; j < ids_.size(); ++j) count += ids_[j] && readings_[j].answered && readings_[j].failure.empty();
    return count;
}

// The first from `from` on that has an id, or Count().
int BusLink::NextServo(int from) const {
    while (from < Count() && !ids_[from]) ++from;
    return from;
}

void BusLink::Receive(int64_t nowMs) {
    std::string bytes;
    link_.Receive(nowMs, bytes);
    reader_.Feed(bytes);
    BusReply reply;
    while (reader_.Next(reply)) Take(reply);
}

// Answers to anything but the read in hand (a DYNAMIXEL's status after a
// torque write) are passed over. One that says the read failed ends the
// exchange without a position.
void BusLink::Take(const BusReply& reply) {
    if (!inExchange_ || reply.id != *ids_[exchangeJoint_]) return;
    ServoReading& reading = readings_[exchangeJoint_];
    const std::string failure = ReplyFailure(protocol_, reply);
    int position = 0;
    if (failure.empty() && !ReplyPosition(protocol_, reply, position)) return;
    if (!failure.empty()) {
        if (reading.failure != failure) ++version_;
        reading.failure = failure;
    } else {
        if (!reading.answered || reading.position != position || !reading.failure.empty()) ++version_;
        reading = {true, position, std::string()};
    }
    EndExchange(true);
}

void BusLink::EndExchange(bool answered) {
    inExchange_ = false;
    if (!answered) {
        ServoReading& reading = readings_[exchangeJoint_];
        if (reading.answered || !reading.failure.empty()) ++version_;
        reading.answered = false;
        reading.failure.clear();
        // Whatever of it is still to come is no answer to the next one.
        reader_.Clear();
    }
    if (NextServo(exchangeJoint_ + 1) >= Count()) {
        cycleDone_ = true;
        nextJoint_ = 0;
        ++legReadings_;
        lastLegReadingMs_ = lastPollMs_;
    }
}

// Torque commands, then the newest pose, as one command to the link.
void BusLink::StartWrites(int64_t nowMs) {
    std::string command = urgent_;
    if (!urgent_.empty()) torqueSending_ = urgentTorque_;
    if (poseWaiting_) command += pose_;
    // A DYNAMIXEL starts with its torque off: the first pose after the port
    // opens turns it on, the goal already given so that nothing jumps.
    if (poseWaiting_ && needTorqueOn_ && torqueOn_) {
        command += BusTorqueAll(protocol_, IdList(), true);
        torqueSending_ = true;
        needTorqueOn_ = false;
    }
    urgent_.clear();
    poseWaiting_ = false;
    lastWasRead_ = false;
    lastWriteBytes_ = command.size();
    reader_.Sent(command);
    link_.Submit(std::move(command));
    link_.Poll(nowMs);
    NoteTorqueTold();
}

// A torque command counts as told once the port has taken all of it. One
// cut off by a lost port goes out again, whole, when the port is back.
void BusLink::NoteTorqueTold() {
    if (!torqueSending_ || link_.Lost() || !link_.Idle()) return;
    torqueTold_ = *torqueSending_;
    torqueSending_.reset();
}

void BusLink::StartRead(int64_t nowMs) {
    const int joint = NextServo(nextJoint_);
    if (joint == NextServo(0)) nextCycleMs_ = nowMs + kReadPeriodMs;
    const std::string request = BusPositionRead(protocol_, *ids_[joint]);
    inExchange_ = true;
    exchangeJoint_ = joint;
    nextJoint_ = joint + 1;
    // The command before it may still be on the wire, and the link hands
    // the request over only after it; then the request, its echo and the
    // reply cross the line, then the wait.
    const size_t wire = (lastWasRead_ ? 0 : lastWriteBytes_) + 2 * request.size() + kLongestReply;
    exchangeEndMs_ = nowMs + ControllerLink::TransmitMs(wire, settings_.baud) + kReplyWaitMs;
    lastWasRead_ = true;
    reader_.Sent(request);
    link_.Submit(request);
    link_.Poll(nowMs);
}

void BusLink::Poll(int64_t nowMs) {
    if (!active_) return;
    lastPollMs_ = nowMs;
    link_.Poll(nowMs);
    NoteTorqueTold();
    if (link_.Lost()) {
        if (!wasLost_) {
            // Nothing is known of the servos while the port is gone.
            for (ServoReading& reading : readings_) reading.answered = false;
            ++version_;
        }
        wasLost_ = true;
        // A read cut short starts the leg's reading over.
        inExchange_ = false;
        nextJoint_ = 0;
        nextCycleMs_ = 0;
        return;
    }
    if (wasLost_) {
        // The port is back: what it held is gone, and nothing in hand then
        // goes again by itself. A torque change the port had not taken
        // whole goes first (unless a newer one waits), then the newest pose.
        wasLost_ = false;
        reader_.Clear();
        if (torqueSending_ && urgent_.empty()) {
            urgent_ = BusTorqueAll(protocol_, IdList(), *torqueSending_);
            urgentTorque_ = *torqueSending_;
        }
        // The servos may have lost their power with the cable.
        needTorqueOn_ = true;
        if (torqueOn_ && !pose_.empty()) poseWaiting_ = true;
    }
    Receive(nowMs);
    if (link_.Lost()) return;
    if (inExchange_ && nowMs >= exchangeEndMs_) EndExchange(false);
    if (inExchange_ || !link_.Idle()) return;
    // Between the poses of a drag, one read after each pose: the real leg
    // is seen while it moves, and a pose waits for one exchange at most.
    const bool readDue = ReadDue(nowMs);
    if (!urgent_.empty() || (poseWaiting_ && !(readDue && !lastWasRead_))) return StartWrites(nowMs);
    if (readDue) StartRead(nowMs);
}

bool BusLink::ReadDue(int64_t nowMs) const {
    const int joint = NextServo(nextJoint_);
    return joint < Count() && (joint != NextServo(0) || nowMs >= nextCycleMs_);
}

int64_t BusLink::NextWakeMs() const {
    if (!active_) return -1;
    int64_t wake = link_.NextWakeMs();
    auto take = [&wake](int64_t due) { wake = wake < 0 ? due : std::min(wake, due); };
    if (link_.Lost()) return wake;
    if (inExchange_) {
        // Replies are looked for every few milliseconds, never waited on.
        take(std::min(exchangeEndMs_, lastPollMs_ + kReplyPollMs));
    } else if (link_.Idle()) {
        if (!urgent_.empty() || poseWaiting_ || ReadDue(lastPollMs_)) take(lastPollMs_);
        else if (NextServo(nextJoint_) < Count()) take(nextCycleMs_);
    }
    return wake;
}

std::string BusLink::Title() const {
    // The link's own: the protocol and port, or that it is lost.
    std::string title = link_.Title();
    if (link_.Lost() || !cycleDone_) return title;
    title += ", " + std::to_string(Answering()) + " of " + std::to_string(Servos()) + " servos answering";
    std::string silent, failed;
    for (size_t j = 0; j < ids_.size(); ++j) {
        if (!ids_[j]) continue;
        const std::string& name = names_[j];
        if (!readings_[j].failure.empty()) {
            failed += ", " + name + " answered " + readings_[j].failure;
        } else if (!readings_[j].answered) {
            silent += std::string(silent.empty() ? "" : " and ") + name;
        }
    }
    if (!silent.empty() && Answering() > 0) title += ", " + silent + " silent";
    title += failed;
    if (Answering() == 0 && failed.empty()) title += ": check their power, ids and baud rate (tavrin-ik probe --scan)";
    return title;
}
