// Finding the servos' replies in the bytes that come back: echoes passed
// over, noise skipped in one search, bad packets counted.
#include <algorithm>

#include "controller/bus_packets.h"

namespace {

// Bytes kept before the front before they are let go in one move.
constexpr size_t kDroppedKept = 4096;

}  // namespace

void BusReader::Sent(const std::string& request) {
    echo_ += request;
    recent_.push_back(request);
    if (recent_.size() > kRecentRequests) recent_.erase(recent_.begin());
}

bool BusReader::WasSent(const std::string& frame) const {
    for (const std::string& request : recent_) {
        if (request.find(frame) != std::string::npos) return true;
    }
    return false;
}

void BusReader::Feed(const std::string& bytes) { buffer_ += bytes; }

void BusReader::Clear() {
    buffer_.clear();
    front_ = 0;
    echo_.clear();
}

void BusReader::Drop(size_t count) {
    front_ += count;
    if (front_ == buffer_.size()) {
        buffer_.clear();
        front_ = 0;
    } else if (front_ >= kDroppedKept && front_ >= buffer_.size() / 2) {
        buffer_.erase(0, front_);
        front_ = 0;
    }
}

long BusReader::FrameLength() const {
    return dialect_->FrameLength(reinterpret_cast<const uint8_t*>(buffer_.data()) + front_, Size());
}

bool BusReader::Decode(size_t length, BusReply& reply) {
    reply = BusReply{};
    return dialect_->Decode(buffer_.substr(front_, length), reply);
}

bool BusReader::Next(BusReply& reply) {
    // The byte every packet of the protocol starts with, to find the next
    // possible one in a single search past noise.
    const char start = dialect_->StartByte();
    for (;;) {
        // An awaited echo: passed over once it has come whole, waited for
        // while what came so far is the start of it, given up at the first
        // byte that differs (a line that does not echo).
        if (!echo_.empty() && Size() > 0) {
            const size_t common = std::min(echo_.size(), Size());
            if (buffer_.compare(front_, common, echo_, 0, common) == 0) {
                if (Size() < echo_.size()) return false;
                Drop(echo_.size());
            }
            echo_.clear();
        }
        if (Size() == 0) return false;
        const long length = FrameLength();
        if (length == 0) return false;
        if (length < 0) {
            const size_t next = buffer_.find(start, front_ + 1);
            Drop(next == std::string::npos ? Size() : next - front_);
            continue;
        }
        // An echo that came late, or after noise, is no answer either.
        if (WasSent(buffer_.substr(front_, static_cast<size_t>(length)))) {
            Drop(static_cast<size_t>(length));
            continue;
        }
        if (Decode(static_cast<size_t>(length), reply)) {
            Drop(static_cast<size_t>(length));
            return true;
        }
        ++bad_;
        Drop(1);
    }
}
