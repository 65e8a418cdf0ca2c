// rollback_session_test.cpp -- two sessions over an impaired in-memory link play one match
#include "game/match_frame.h"
#include "game/round_rules.h"
#include "game/state_checksum.h"
#include "net/fighter_buttons.h"
#include "net/memory_transport.h"
#include "net/rollback_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tarn {
namespace {

// The match's rules without banks: fighters touch within `reach` pixels. Nothing is drawn or
// sounded, but shown and replayed frames are counted apart.
class TestRules final : public FrameRules, private MatchActions {
public:
    explicit TestRules(int32_t reach = 60)
        : reach(reach)
    {
    }
    bool Step(MatchState &match, const uint8_t buttons[2], bool shown) override
    {
        keys.buttons[0] = buttons[0];
        keys.buttons[1] = buttons[1];
        (shown ? shownFrames : replayedFrames)++;
        if (rounds.rounded) {
            StepRounds(match, keys, *this, rounds);
            return false;
        }
        return StepMatch(match.fight, keys, *this);
    }
    uint64_t shownFrames = 0, replayedFrames = 0, effectsInReplay = 0;
    MatchRules rounds; // the classic match unless rounded

private:
    void DrawSprite(int, int32_t, int32_t, int32_t) override { }
    void PlayEffect(int32_t, int32_t) override { }
    bool FightersTouch(const GameState &s) override { return std::abs(s.fighters[0].x - s.fighters[1].x) < reach; }
    ButtonsKeyInput keys;
    int32_t reach;
};

constexpr uint32_t kStart = 20;

// Fighter 1 walks into reach and punches on and on; fighter 2 fidgets on the spot (crouches and
// jumps straight up), changing its buttons often so that predictions go wrong.
uint8_t ScriptedButtons(int fighter, uint32_t frame)
{
    if (fighter == 0) {
        if (frame < kStart + 40)
            return BUTTON_RIGHT;
        return frame % 26 < 2 ? BUTTON_ATTACK1 : 0;
    }
    const uint32_t phase = (frame * 2654435761u) >> 28; // a fixed, busy pattern
    return phase < 3 ? BUTTON_CROUCH : phase < 4 ? BUTTON_JUMP : 0;
}

// The match as one machine plays it from the merged inputs.
MatchState LocalMatch(const std::vector<std::array<uint8_t, 2>> &inputs, const MatchRules &rounds = {})
{
    TestRules rules;
    rules.rounds = rounds;
    MatchState match;
    for (uint32_t frame = 0; frame < inputs.size(); ++frame) {
        match.fight.inputEnabled = frame >= kStart ? 1 : 0;
        const uint8_t none[2] = { 0, 0 };
        if (rules.Step(match, frame >= kStart ? inputs[frame].data() : none, false))
            break;
    }
    return match;
}

GameState LocalReplay(const std::vector<std::array<uint8_t, 2>> &inputs) { return LocalMatch(inputs).fight; }

struct Side {
    TestRules rules;
    RollbackSession session;
    std::vector<std::array<uint8_t, 2>> confirmed;
    SessionEvent last = SessionEvent::Waited;
    bool done = false;

    Side(int fighter, Transport &transport, uint32_t delay, int32_t reach = 60)
        : rules(reach)
        , session({ fighter, delay, kStart, 5000 }, transport, rules)
    {
        session.onConfirmed = [this](uint32_t frame, const uint8_t buttons[2]) {
            EXPECT_EQ(frame, confirmed.size());
            confirmed.push_back({ buttons[0], buttons[1] });
        };
    }
};

// Plays until both sides are done (or a bound of rounds), one frame of each per tick.
void Play(MemoryLink &link, Side &a, Side &b, uint32_t rounds = 20000)
{
    Side *sides[2] = { &a, &b };
    for (uint32_t round = 0; round < rounds && !(a.done && b.done); ++round) {
        link.Tick();
        for (int f = 0; f < 2; ++f) {
            Side &s = *sides[f];
            if (s.done)
                continue;
            const uint32_t frame = s.session.NextFrame() + 1; // the input takes effect after the delay
            s.last = s.session.Frame(ScriptedButtons(f, frame), round * 33ull);
            s.done = s.last != SessionEvent::Advanced && s.last != SessionEvent::Waited;
        }
    }
}

TEST(RollbackSession, ImpairedLinksPlayTheMatchThatOneMachinePlays)
{
    struct Case {
        const char *what;
        Impairment impairment;
        uint32_t delay;
    };
    const Case cases[] = {
        { "a perfect link, no delay", {}, 0 },
        { "two ticks each way", { 2, 2, 0, 0, 1 }, 1 },
        { "jitter, loss, duplicates", { 1, 5, 10, 10, 7 }, 1 },
        { "long and lossy", { 3, 7, 25, 5, 99 }, 2 },
        { "four frames of input delay", { 1, 4, 5, 5, 3 }, 4 },
    };
    for (const Case &c : cases) {
        MemoryLink link(c.impairment);
        Side host(0, link[0], c.delay), joiner(1, link[1], c.delay);
        Play(link, host, joiner);
        ASSERT_EQ(host.last, SessionEvent::Ended) << c.what;
        ASSERT_EQ(joiner.last, SessionEvent::Ended) << c.what;
        // A knock-out, on the same frame on both sides, after the same inputs.
        EXPECT_EQ(host.session.State().fighters[1].health, 0) << c.what;
        EXPECT_EQ(host.session.EndFrame(), joiner.session.EndFrame()) << c.what;
        EXPECT_EQ(host.confirmed, joiner.confirmed) << c.what;
        EXPECT_EQ(host.confirmed.size(), host.session.EndFrame() + 1) << c.what;
        const uint64_t local = GameStateChecksum(LocalReplay(host.confirmed));
        EXPECT_EQ(GameStateChecksum(host.session.State()), local) << c.what;
        EXPECT_EQ(GameStateChecksum(joiner.session.State()), local) << c.what;
        // Corrections happened on the impaired links, and never reached further than allowed.
        for (const Side *s : { &host, &joiner }) {
            const SessionStats &stats = s->session.Stats();
            EXPECT_LE(stats.longestRollback, RollbackSession::kMaxRollback) << c.what;
            EXPECT_EQ(s->rules.replayedFrames, stats.framesReplayed) << c.what;
            EXPECT_EQ(s->rules.shownFrames, stats.framesAdvanced) << c.what;
            // Inputs that arrive within the input delay need no correction.
            if (c.impairment.maxDelay > c.delay) {
                EXPECT_GT(stats.rollbacks, 0u) << c.what;
            }
            EXPECT_EQ(stats.malformed + stats.oversized + stats.outOfWindow, 0u) << c.what;
        }
    }
}

// With rounds the whole match is in the state the session restores: the clock, the rounds won,
// the end of the match and the rematch that fighter 1's next punch asks for. A piece left out of
// it would make the replayed frames differ from the first ones, and the sides' checksums with them.
TEST(RollbackSession, RoundsAndARematchSurviveRollbacks)
{
    MatchRules rounds;
    rounds.rounded = true;
    rounds.rounds = 3;
    MemoryLink link({ 1, 5, 10, 10, 7 });
    Side host(0, link[0], 1), joiner(1, link[1], 1);
    host.rules.rounds = joiner.rules.rounds = rounds;
    // Fighter 1 knocks fighter 2 out, then punches out of reach through two drawn rounds: the
    // match is over after three rounds, and a punch after it starts the next one.
    Play(link, host, joiner, 3 * kRoundFrames + 1500);
    EXPECT_EQ(host.last, SessionEvent::Advanced);
    EXPECT_EQ(joiner.last, SessionEvent::Advanced);
    EXPECT_GT(host.session.Stats().rollbacks + joiner.session.Stats().rollbacks, 0u);
    const size_t common = std::min(host.confirmed.size(), joiner.confirmed.size());
    ASSERT_TRUE(std::equal(
        host.confirmed.begin(), host.confirmed.begin() + static_cast<long>(common), joiner.confirmed.begin()));
    // The sides checked each other's confirmed states every 30 frames on the way (a difference
    // would have ended the match), and one machine playing their inputs reaches the rematch too.
    EXPECT_EQ(LocalMatch(host.confirmed, rounds).progress.matchNumber, 1);
    EXPECT_EQ(host.session.Match().progress.matchNumber, 1);
    EXPECT_EQ(joiner.session.Match().progress.matchNumber, 1);
}

TEST(RollbackSession, TheSidesStayWithinAFrameOrTwoOfEachOther)
{
    MemoryLink link({ 2, 2, 0, 0, 1 });
    Side host(0, link[0], 1), joiner(1, link[1], 1);
    int32_t widest = 0;
    // The joiner runs two frames for every frame of the host's at first, as a faster machine would.
    for (uint32_t round = 0; round < 600; ++round) {
        link.Tick();
        host.session.Frame(0, round * 33ull);
        joiner.session.Frame(0, round * 33ull);
        if (round < 100)
            joiner.session.Frame(0, round * 33ull);
        if (round > 300) {
            const int32_t gap = static_cast<int32_t>(joiner.session.NextFrame() - host.session.NextFrame());
            widest = std::max(widest, std::abs(gap));
        }
    }
    EXPECT_LE(widest, 2);
    EXPECT_GT(joiner.session.Stats().syncWaits, 0u);
}

TEST(RollbackSession, ARuleThatDiffersIsCaughtAsADesyncOnBothSides)
{
    MemoryLink link({ 1, 3, 5, 5, 11 });
    // The joiner's build has strikes that never reach: its fighter 2 never takes the hits that
    // the host's does.
    Side host(0, link[0], 1, 60), joiner(1, link[1], 1, 1);
    Play(link, host, joiner);
    EXPECT_EQ(host.last, SessionEvent::Desync);
    EXPECT_EQ(joiner.last, SessionEvent::Desync);
    EXPECT_EQ(host.session.desyncFrame % kChecksumInterval, 0u);
    EXPECT_NE(host.session.localChecksum, host.session.remoteChecksum);
    // Found within a checksum interval or two of the first difference in the confirmed states.
    EXPECT_LT(host.session.desyncFrame, kStart + 40 + 26 + 3 * kChecksumInterval);
}

TEST(RollbackSession, QuitSilenceAndAClosedLinkEndTheMatch)
{
    {
        MemoryLink link;
        Side host(0, link[0], 1), joiner(1, link[1], 1);
        for (int round = 0; round < 50; ++round) {
            link.Tick();
            host.session.Frame(0, 0);
            joiner.session.Frame(0, 0);
        }
        joiner.session.SendQuit();
        link.Tick();
        EXPECT_EQ(host.session.Frame(0, 0), SessionEvent::PeerLeft);
    }
    {
        MemoryLink link;
        Side host(0, link[0], 1), joiner(1, link[1], 1);
        host.session.Frame(0, 1000);
        joiner.session.Frame(0, 1000);
        link.Tick();
        EXPECT_EQ(host.session.Frame(0, 5999), SessionEvent::Advanced);
        // The joiner falls silent: nothing arrives for five seconds.
        EXPECT_EQ(host.session.Frame(0, 10999), SessionEvent::TimedOut);
    }
    {
        MemoryLink link;
        Side host(0, link[0], 1), joiner(1, link[1], 1);
        host.session.Frame(0, 0);
        link.Close();
        EXPECT_EQ(host.session.Frame(0, 0), SessionEvent::PeerLeft);
    }
    {
        // The other side closed when it was frames ahead (after its knock-out, say): the frames
        // whose inputs came before the close are played first, then the other side is gone.
        MemoryLink link;
        Side host(0, link[0], 1), joiner(1, link[1], 1);
        for (int round = 0; round < 10; ++round) {
            link.Tick();
            joiner.session.Frame(0, 0);
        }
        link.Tick();
        link.Close();
        int advanced = 0;
        SessionEvent event = SessionEvent::Advanced;
        for (int round = 0; round < 40 && event != SessionEvent::PeerLeft; ++round)
            advanced += (event = host.session.Frame(0, 0)) == SessionEvent::Advanced;
        EXPECT_EQ(event, SessionEvent::PeerLeft);
        EXPECT_GT(advanced, 0);
    }
}

TEST(RollbackSession, BadPacketsAreCountedAndChangeNothing)
{
    MemoryLink link({ 1, 1, 0, 0, 1 });
    Side host(0, link[0], 1), joiner(1, link[1], 1);
    for (int round = 0; round < 60; ++round) {
        link.Tick();
        host.session.Frame(ScriptedButtons(0, host.session.NextFrame() + 1), 0);
        joiner.session.Frame(ScriptedButtons(1, joiner.session.NextFrame() + 1), 0);
    }
    // Garbage, an oversized packet, and well-formed inputs about frames far ahead or with an
    // acknowledgement of inputs never sent.
    InputsMessage farAhead;
    farAhead.first = 5000;
    farAhead.count = 1;
    InputsMessage bogusAck;
    bogusAck.ack = 100000;
    bogusAck.count = 1;
    uint8_t bytes[kMaxPacketBytes];
    const std::vector<uint8_t> farBytes(bytes, bytes + EncodeInputs(farAhead, bytes));
    const std::vector<uint8_t> ackBytes(bytes, bytes + EncodeInputs(bogusAck, bytes));
    link[0].Inject({ 1, 2, 3 });
    link[0].Inject(std::vector<uint8_t>(500, 1));
    link[0].Inject(farBytes);
    link[0].Inject(ackBytes);
    link.Tick();
    const uint32_t before = host.session.NextFrame();
    host.session.Frame(0, 0);
    const SessionStats &stats = host.session.Stats();
    EXPECT_EQ(stats.malformed, 1u);
    EXPECT_EQ(stats.oversized, 1u);
    EXPECT_EQ(stats.outOfWindow, 2u);
    EXPECT_LE(host.session.NextFrame(), before + 1);
}

} // namespace
} // namespace tarn
