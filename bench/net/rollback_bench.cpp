// rollback_bench.cpp -- the cost of a rollback of 8 frames with the game's banks
#include "engine/display/display.h"
#include "game/engine_actions.h"
#include "game/match_frame.h"
#include "net/fighter_buttons.h"
#include "net/rollback_session.h"
#include "platform/headless/headless_platform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

namespace tarn {
namespace {

// The peer: one packet at a time, placed by the benchmark.
class OnePacket final : public Transport {
public:
    void Send(const uint8_t *, size_t, bool) override { }
    bool Receive(uint8_t *buffer, size_t capacity, size_t &size) override
    {
        if (length == 0)
            return false;
        size = length;
        std::memcpy(buffer, bytes, std::min(length, capacity));
        length = 0;
        return true;
    }
    void Wait(uint32_t) override { }
    bool Closed() const override { return false; }
    uint8_t bytes[kMaxPacketBytes];
    size_t length = 0;
};

// Every frame, replayed or not, through the collision answer of the real banks; nothing is drawn,
// so what is timed is the rules and the session's work.
class BankRules final : public FrameRules {
public:
    BankRules(DisplayState &display, const SpriteBank (&banks)[2])
        : actions(display, banks)
    {
    }
    bool Step(MatchState &match, const uint8_t buttons[2], bool) override
    {
        keys.buttons[0] = buttons[0];
        keys.buttons[1] = buttons[1];
        return StepMatch(match.fight, keys, actions);
    }

private:
    CollisionActions actions;
    ButtonsKeyInput keys;
};

// Each iteration is one frame of a session whose remote inputs arrive 8 frames late and always
// differ from the prediction (the remote fighter crouches every other frame and kicks now and then,
// out of reach, so strikes ask for collisions and the match goes on): the 8 frames since the wrong
// one are restored and replayed, then the new frame is played.
void BM_Rollback8Frames(benchmark::State &state)
{
    const std::string dataDir = TARN_DATA_DIR;
    if (!std::filesystem::exists(dataDir + "/GRUNDA.SPR")) {
        state.SkipWithError("no generated game data");
        return;
    }
    HeadlessPlatform platform;
    DisplayState display;
    if (InitDisplay(display, { platform.clock, platform.presenter }, nullptr) != 1
        || SetVideoMode(display, 320, 200, 16) != 1 || CreateDisplaySurfaces(display, 12, nullptr, nullptr) != 1) {
        state.SkipWithError("no headless display");
        return;
    }
    SpriteBank banks[2];
    banks[0].Load(display, (dataDir + "/GRUNDA.SPR").c_str());
    banks[1].Load(display, (dataDir + "/GRUNDAB.SPR").c_str());
    OnePacket transport;
    BankRules rules(display, banks);
    RollbackSession session({ 0, 0, 0, 0xffffffffu }, transport, rules);
    while (session.NextFrame() < RollbackSession::kMaxRollback)
        session.Frame(0, 0);
    uint32_t remoteKnown = 0;
    auto arrive = [&] {
        InputsMessage m;
        m.frame = session.NextFrame(); // in step: the peer is late by its inputs only
        m.first = remoteKnown;
        m.count = 1;
        m.inputs[0] = remoteKnown % 32 == 0 ? BUTTON_ATTACK2 : (remoteKnown & 1) ? BUTTON_CROUCH : 0;
        transport.length = EncodeInputs(m, transport.bytes);
        ++remoteKnown;
    };
    arrive();
    session.Frame(0, 0);
    const SessionStats before = session.Stats();
    for (auto _ : state) {
        arrive();
        benchmark::DoNotOptimize(session.Frame(0, 0));
    }
    const SessionStats &stats = session.Stats();
    const uint64_t rollbacks = stats.rollbacks - before.rollbacks;
    if (rollbacks != static_cast<uint64_t>(state.iterations())
        || stats.framesReplayed - before.framesReplayed != 8 * rollbacks) {
        state.SkipWithError("the session did not roll back every frame");
        return;
    }
    state.counters["rollback_frames"] = RollbackSession::kMaxRollback;
    ShutdownDisplay(display);
}
BENCHMARK(BM_Rollback8Frames)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tarn
