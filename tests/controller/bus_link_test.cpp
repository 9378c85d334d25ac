// The bus link against fake servos on a real pseudo-terminal, driven with
// the real clock: poses out, present positions back, through echoes, noise,
// bad checksums, split replies and silent servos, for every protocol.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "controller/bus_link.h"
#include "controller/commands.h"
#include "fake_controller.h"

namespace {

struct BusCase {
    Protocol protocol;
    int baud;
};

// STS at 250,000 baud, a rate with no termios constant: the port is set
// through termios2 (tavrin-ik's tests use its 1,000,000).
const BusCase kBuses[] = {
    {Protocol::Lx16a, 115200},
    {Protocol::Dynamixel2, 57600},
    {Protocol::Sts, 250000},
};

// Yaw, hip and knee at ids 1, 2 and 253 (252 for DYNAMIXEL, its last).
std::array<std::optional<int>, kJointCount> Ids(Protocol protocol) {
    return {1, 2, MaxChannel(protocol)};
}

ControllerSettings Settings(const BusCase& bus, const std::string& port) {
    ControllerSettings settings;
    settings.protocol = bus.protocol;
    settings.baud = bus.baud;
    settings.port = port;
    return settings;
}


class BusLinkTest : public ::testing::TestWithParam<BusCase> {
protected:
    void SetUp() override {
        fake_ = std::make_unique<FakeController>(GetParam().protocol);
        ASSERT_FALSE(fake_->Path().empty());
        const auto ids = Ids(GetParam().protocol);
        for (int j = 0; j < kJointCount; ++j) fake_->AddServo(*ids[j], 500 + 100 * j);
        std::string error;
        ASSERT_TRUE(link_.Open(Settings(GetParam(), fake_->Path()), ids, error)) << error;
    }

    // Every joint's reading equals what its servo says.
    bool ReadsWhatStands() {
        const auto ids = Ids(GetParam().protocol);
        for (int j = 0; j < kJointCount; ++j) {
            const ServoReading& r = link_.Readings()[j];
            if (!r.answered || r.position != fake_->Servo(*ids[j]).present) return false;
        }
        return true;
    }

    std::string Prefix() const { return std::string(ProtocolName(GetParam().protocol)) + " on " + fake_->Path(); }

    std::unique_ptr<FakeController> fake_;
    BusLink link_;
};

TEST_P(BusLinkTest, PosesGoOutAndPresentPositionsComeBack) {
    for (bool echo : {false, true}) {
        SCOPED_TRACE(echo ? "echoed" : "not echoed");
        fake_->Echo(echo);
        const int goal = echo ? 700 : 300;
        std::vector<ServoValue> pulses;
        for (int j = 0; j < kJointCount; ++j) pulses.push_back({*Ids(GetParam().protocol)[j], goal + j});
        ControllerSettings settings = Settings(GetParam(), fake_->Path());
        fake_->Sag(2, 7);  // the hip sags under its load
        link_.SubmitPose(ValuesCommand(settings, pulses));
        ASSERT_TRUE(PollUntil(link_, [&] { return fake_->Servo(2).goal == goal + 1 && ReadsWhatStands(); }, 2000));
        EXPECT_EQ(goal + 1 - 7, link_.Readings()[kHipJoint].position);
        EXPECT_EQ(Prefix() + ", 3 of 3 servos answering", link_.Title());
    }
    EXPECT_EQ(0, fake_->BadPackets());
    EXPECT_EQ(0u, link_.BadPackets());
    EXPECT_EQ(0, fake_->Collisions()) << "a packet went out while a servo answered";
}

TEST_P(BusLinkTest, BadRepliesAreCountedNeverUsedAndSilentServosNamed) {
    // A zero byte before each echo: the echo behind it is still no answer
    // (an STS read request would read as position 568).
    fake_->Echo(true);
    fake_->NoisyEchoes(true);
    fake_->GarbleReplies(true);
    fake_->SplitReplies(true);
    ASSERT_TRUE(PollUntil(link_, [&] { return ReadsWhatStands(); }, 2000));
    // Corrupt replies say 100 more than the servo stands at.
    const uint64_t version = link_.ReadingsVersion();
    fake_->CorruptReplies(3);
    ASSERT_TRUE(PollUntil(link_, [&] { return link_.BadPackets() >= 3; }, 2000));
    EXPECT_TRUE(PollUntil(link_, [&] { return ReadsWhatStands(); }, 2000));
    for (const ServoReading& r : link_.Readings()) EXPECT_LT(r.position, 800);
    EXPECT_GE(link_.ReadingsVersion(), version);

    fake_->Silence(2, true);
    ASSERT_TRUE(PollUntil(link_, [&] { return !link_.Readings()[kHipJoint].answered; }, 2000));
    EXPECT_EQ(Prefix() + ", 2 of 3 servos answering, hip silent", link_.Title());
    fake_->Silence(2, false);
    fake_->MoveByHand(2, 640);
    EXPECT_TRUE(PollUntil(link_, [&] { return ReadsWhatStands(); }, 2000));
    EXPECT_EQ(640, link_.Readings()[kHipJoint].position);
}

// Torque off lets the servos go and keeps poses from driving them; torque
// on sends the goal to hold first.
TEST_P(BusLinkTest, TorqueOffAndOnAgainAtThePresentPose) {
    const ControllerSettings settings = Settings(GetParam(), fake_->Path());
    const auto ids = Ids(GetParam().protocol);
    link_.SetTorque(false);
    ASSERT_TRUE(PollUntil(link_, [&] { return !fake_->Servo(1).torque && !fake_->Servo(*ids[2]).torque; }, 2000));
    link_.SubmitPose(ValuesCommand(settings, {{1, 900}}));
    fake_->MoveByHand(1, 444);
    ASSERT_TRUE(PollUntil(link_, [&] { return link_.Readings()[kYawJoint].position == 444; }, 2000));
    EXPECT_NE(900, fake_->Servo(1).goal);

    link_.SetTorque(true, ValuesCommand(settings, {{1, 444}}));
    ASSERT_TRUE(PollUntil(link_, [&] { return fake_->Servo(*ids[2]).torque; }, 2000));
    // The goal came before the torque.
    const std::vector<BusRequest> requests = fake_->Requests();
    size_t goal = requests.size(), torque = requests.size();
    for (size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].kind == BusRequest::Goal && requests[i].value == 444) goal = std::min(goal, i);
        if (requests[i].kind == BusRequest::Torque && requests[i].value == 1) torque = std::min(torque, i);
    }
    EXPECT_LT(goal, torque);
    EXPECT_EQ(0, fake_->Collisions());
}

// A drag submits a pose on every turn: reads go on between the poses, one
// at a time, so the real leg is seen while it moves and no read holds a
// pose back by more than one exchange.
TEST_P(BusLinkTest, ReadsInterleaveWithADragOneAtATime) {
    const ControllerSettings settings = Settings(GetParam(), fake_->Path());
    const int64_t end = NowMs() + 400;
    for (int step = 0; NowMs() < end; ++step) {
        std::vector<ServoValue> pulses;
        for (int j = 0; j < kJointCount; ++j) pulses.push_back({*Ids(GetParam().protocol)[j], 400 + step % 200});
        link_.SubmitPose(ValuesCommand(settings, pulses));
        link_.Poll(NowMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int reads = 0, goals = 0, readsInARow = 0, most = 0;
    for (const BusRequest& r : fake_->Requests()) {
        if (r.kind == BusRequest::Read) {
            ++reads;
            most = std::max(most, ++readsInARow);
        } else if (r.kind == BusRequest::Goal) {
            ++goals;
            readsInARow = 0;
        }
    }
    EXPECT_GT(reads, 2);
    EXPECT_GT(goals, 3 * 5);
    EXPECT_EQ(1, most);
    EXPECT_EQ(0, fake_->Collisions()) << "a pose went out while a servo answered a read";
}

// A pulled cable: nothing is known of the servos while the port is gone;
// once it is back they are read again and the newest pose goes out.
TEST_P(BusLinkTest, AHangUpForgetsTheReadingsAndTheComebackReadsAgain) {
    ASSERT_TRUE(PollUntil(link_, [&] { return ReadsWhatStands(); }, 2000));
    fake_->HangUp();
    ASSERT_TRUE(PollUntil(link_, [&] { return link_.Lost(); }, 3000));
    EXPECT_EQ("controller lost, retrying", link_.Title());
    EXPECT_EQ(0, link_.Answering());
    const ControllerSettings settings = Settings(GetParam(), fake_->Path());
    link_.SubmitPose(ValuesCommand(settings, {{1, 321}}));
    fake_->ComeBack();
    EXPECT_TRUE(PollUntil(link_, [&] { return fake_->Servo(1).goal == 321 && ReadsWhatStands(); }, 4000));
    EXPECT_EQ(Prefix() + ", 3 of 3 servos answering", link_.Title());
}

// The cable goes while a read waits for its reply: once it is back, the
// leg is read from its first servo again.
TEST_P(BusLinkTest, AHangUpDuringAReadStartsTheReadingOver) {
    link_.Close();
    const int knee = MaxChannel(GetParam().protocol);
    BusLink onlyKnee;
    std::string error;
    ASSERT_TRUE(onlyKnee.Open(Settings(GetParam(), fake_->Path()), {std::nullopt, std::nullopt, knee}, error)) << error;
    fake_->Silence(knee, true);
    auto reads = [&] {
        int count = 0;
        for (const BusRequest& r : fake_->Requests()) count += r.kind == BusRequest::Read;
        return count;
    };
    ASSERT_TRUE(PollUntil(onlyKnee, [&] { return reads() > 0; }, 2000));
    fake_->HangUp();  // the knee's read is waiting for its reply
    ASSERT_TRUE(PollUntil(onlyKnee, [&] { return onlyKnee.Lost(); }, 3000));
    fake_->ComeBack();
    fake_->Silence(knee, false);
    EXPECT_TRUE(PollUntil(onlyKnee, [&] { return onlyKnee.Readings()[kKneeJoint].answered; }, 4000));
}

// A reply that says the read failed holds no position: the reading stays
// as the last good one left it and the failure is named; an alarm alone
// (the DYNAMIXEL's alert bit, an STS's overload) leaves the data good.
TEST_P(BusLinkTest, AReplyThatSaysItFailedIsNoPosition) {
    const Protocol protocol = GetParam().protocol;
    if (protocol == Protocol::Lx16a) return;  // its replies carry no error
    ASSERT_TRUE(PollUntil(link_, [&] { return ReadsWhatStands(); }, 2000));
    const bool dynamixel = protocol == Protocol::Dynamixel2;
    fake_->FailReads(2, dynamixel ? 0x01 : 0x02);
    const std::string failure = dynamixel ? "Result Fail (error 0x01)" : "sensor error (error 0x02)";
    ASSERT_TRUE(PollUntil(link_, [&] { return link_.Readings()[kHipJoint].failure == failure; }, 2000))
        << link_.Readings()[kHipJoint].failure;
    EXPECT_EQ(Prefix() + ", 2 of 3 servos answering, hip answered " + failure, link_.Title());
    // Several more failed reads: never the position they claim.
    const uint64_t version = link_.ReadingsVersion();
    PollUntil(link_, [] { return false; }, 300);
    EXPECT_EQ(600, link_.Readings()[kHipJoint].position);
    EXPECT_EQ(version, link_.ReadingsVersion());

    fake_->FailReads(2, dynamixel ? 0x80 : 0x20);
    fake_->MoveByHand(2, 610);
    ASSERT_TRUE(PollUntil(link_, [&] { return ReadsWhatStands(); }, 2000));
    EXPECT_EQ("", link_.Readings()[kHipJoint].failure);
    EXPECT_EQ(Prefix() + ", 3 of 3 servos answering", link_.Title());
}

// A port that comes back is pinged before anything else goes out, and is
// sent nothing while no servo of the leg answers: it may be another
// device behind the same name.
TEST_P(BusLinkTest, AComebackIsPingedBeforeAnythingIsSent) {
    ASSERT_TRUE(PollUntil(link_, [&] { return ReadsWhatStands(); }, 2000));
    fake_->HangUp();
    ASSERT_TRUE(PollUntil(link_, [&] { return link_.Lost(); }, 3000));
    const ControllerSettings settings = Settings(GetParam(), fake_->Path());
    link_.SubmitPose(ValuesCommand(settings, {{1, 333}}));
    for (int id : {1, 2, MaxChannel(GetParam().protocol)}) fake_->Silence(id, true);
    const size_t before = fake_->Requests().size();
    fake_->ComeBack();
    auto pings = [&] {
        int count = 0;
        const std::vector<BusRequest> requests = fake_->Requests();
        for (size_t i = before; i < requests.size(); ++i) count += requests[i].kind == BusRequest::Ping;
        return count;
    };
    // Every servo of the leg asked in turn, and asked again a second later.
    ASSERT_TRUE(PollUntil(link_, [&] { return pings() > 3; }, 4000));
    EXPECT_TRUE(link_.Lost());
    std::vector<BusRequest> requests = fake_->Requests();
    for (size_t i = before; i < requests.size(); ++i) EXPECT_EQ(BusRequest::Ping, requests[i].kind);

    fake_->Silence(1, false);
    ASSERT_TRUE(PollUntil(link_, [&] { return fake_->Servo(1).goal == 333; }, 4000))
        << link_.Title() << " / " << fake_->Servo(1).goal << " / " << fake_->Requests().size() - before;
    requests = fake_->Requests();
    EXPECT_EQ(BusRequest::Ping, requests[before].kind);
}

// The torque the link reports is what the servos were last told: a change
// asked while the port is gone is not, until the port is back.
TEST_P(BusLinkTest, TheTorqueToldIsWhatTheServosHeard) {
    ASSERT_TRUE(PollUntil(link_, [&] { return ReadsWhatStands(); }, 2000));
    link_.SetTorque(false);
    ASSERT_TRUE(PollUntil(link_, [&] { return !link_.TorqueTold(); }, 2000));
    EXPECT_TRUE(PollUntil(link_, [&] { return !fake_->Servo(1).torque; }, 2000));
    fake_->HangUp();
    ASSERT_TRUE(PollUntil(link_, [&] { return link_.Lost(); }, 3000));
    link_.SetTorque(true, ValuesCommand(Settings(GetParam(), fake_->Path()), {{1, 500}}));
    link_.Poll(NowMs());
    EXPECT_TRUE(link_.TorqueOn());
    EXPECT_FALSE(link_.TorqueTold()) << "the port is gone: the servos still have no torque";
    fake_->ComeBack();
    ASSERT_TRUE(PollUntil(link_, [&] { return link_.TorqueTold(); }, 4000));
    EXPECT_TRUE(PollUntil(link_, [&] { return fake_->Servo(1).torque && fake_->Servo(2).torque; }, 2000));
}

INSTANTIATE_TEST_SUITE_P(Protocols, BusLinkTest, ::testing::ValuesIn(kBuses),
                         [](const ::testing::TestParamInfo<BusCase>& info) {
                             return std::string(ProtocolName(info.param.protocol));
                         });

}  // namespace
