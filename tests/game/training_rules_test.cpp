// training_rules_test.cpp -- the dummy, refill, reset, freezing and the dummy's recording, as rules
#include "game/state_checksum.h"
#include "game/training_rules.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace tarn {
namespace {

// Keys held by the test.
class HeldKeys final : public KeyInput {
public:
    int Open() override { return 1; }
    int Poll() override { return 1; }
    // Every code is masked to its low eight bits before indexing, so any key code stays inside the
    // 256-entry array; Open and Poll always report success, so the rules see only what `down`
    // holds.
    int IsKeyDown(uint32_t code) const override { return down[code & 255] ? 1 : 0; }
    bool down[256] = {};
};

// No engine; strikes land whenever the test says.
class RulesOnly final : public MatchActions {
public:
    void DrawSprite(int, int32_t, int32_t, int32_t) override { }
    void PlayEffect(int32_t, int32_t) override { }
    // Whether a strike lands is decided by the test through `touch`, not by any sprite comparison;
    // it starts true, so every strike lands unless a test turns it off.
    bool FightersTouch(const GameState &) override { return touch; }
    bool touch = true;
};

struct Session {
    GameState state;
    TrainingState training;
    TrainingReadout readout;
    HeldKeys keys;
    RulesOnly actions;

    explicit Session(TrainingSettings settings = {})
        : training(settings)
    {
        // Input is enabled here just as in the fresh state the knock-out test builds, so checksums
        // of the two can be compared.
        state.inputEnabled = 1;
    }
    // Each call passes the same state, training, readout, keys and actions, so every frame carries
    // on from the one before.
    TrainingFrame Step() { return StepTraining(state, training, readout, keys, actions); }
    // A key pressed for one frame.
    TrainingFrame Tap(uint8_t key)
    {
        keys.down[key] = true;
        const TrainingFrame frame = Step();
        // The key is released after exactly one frame, so the next Step sees it up and the press
        // counts once.
        keys.down[key] = false;
        return frame;
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Step();
    }
};

TEST(TrainingRules, TheDummyDoesWhatItIsTold)
{
    struct Case {
        DummyAction action;
        int32_t state;
        bool movedIn, offTheGround;
    };
    // For each setting, the dummy's state after six frames: only Walk brings it in from its
    // starting x, and only Jump lifts it above the ground.
    for (const Case c :
        { Case { DummyAction::Stand, Idle, false, false }, Case { DummyAction::Crouch, Crouch, false, false },
            Case { DummyAction::Jump, Jump, false, true }, Case { DummyAction::Walk, Walk, true, false } }) {
        SCOPED_TRACE(DummyActionName(c.action));
        TrainingSettings settings;
        settings.dummy = c.action;
        Session session(settings);
        session.Steps(6);
        const Fighter &dummy = session.state.fighters[1];
        EXPECT_EQ(dummy.state, c.state);
        // A default-constructed GameState gives the dummy's starting x to compare against.
        EXPECT_EQ(dummy.x < GameState {}.fighters[1].x, c.movedIn);
        EXPECT_EQ(dummy.y < kGroundY, c.offTheGround);
        EXPECT_EQ(session.state.fighters[0].state, Idle);
    }
}

TEST(TrainingRules, F1CyclesTheDummyThroughEveryAction)
{
    Session session;
    std::vector<DummyAction> seen;
    for (int i = 0; i < kDummyActions; ++i) {
        session.Tap(kTrainDummyAction);
        // The extra Step lets the change settle before it is read; the expected list has five
        // entries, so it matches only when kDummyActions is five and the fifth tap wraps back to
        // Stand.
        session.Step();
        seen.push_back(session.training.dummy);
    }
    EXPECT_EQ(seen,
        (std::vector<DummyAction> {
            DummyAction::Crouch, DummyAction::Jump, DummyAction::Walk, DummyAction::Computer, DummyAction::Stand }));
}

// Fighter 1 punches; every strike lands. The frame the health drops on is returned.
int PunchUntilStruck(Session &session)
{
    const int32_t health = session.state.fighters[1].health;
    session.Tap(kFighterKeys[0].attack1);
    // Counting starts at 2 because the Tap was frame 1; if the health has not dropped by frame 59,
    // the result is -1, which the callers reject.
    for (int frame = 2; frame < 60; ++frame) {
        session.Step();
        if (session.state.fighters[1].health < health)
            return frame;
    }
    return -1;
}

TEST(TrainingRules, HealthComesBackAMomentAfterABlowUnlessRefillIsOff)
{
    for (const bool refill : { true, false }) {
        SCOPED_TRACE(refill ? "refill" : "no refill");
        TrainingSettings settings;
        settings.refill = refill;
        Session session(settings);
        ASSERT_GT(PunchUntilStruck(session), 0);
        EXPECT_EQ(session.state.fighters[1].health, 200 - kHealthPerHit);
        EXPECT_EQ(session.readout.lastDamage[1], kHealthPerHit);
        // Counted from the frame the blow landed: kRefillDelay - 1 more frames keep the lowered
        // health, and the next frame brings back 200 only when refill is on.
        session.Steps(kRefillDelay - 1);
        EXPECT_EQ(session.state.fighters[1].health, 200 - kHealthPerHit);
        session.Steps(1);
        EXPECT_EQ(session.state.fighters[1].health, refill ? 200 : 200 - kHealthPerHit);
    }
}

TEST(TrainingRules, AKnockOutStartsTheFightersAgain)
{
    TrainingSettings settings;
    settings.refill = false;
    Session session(settings);
    // One hit's worth of health, so a single punch brings it to zero and knocks the dummy out.
    session.state.fighters[1].health = kHealthPerHit;
    ASSERT_GT(PunchUntilStruck(session), 0);
    EXPECT_EQ(session.state.fighters[1].state, KnockedOut);
    // The loop is capped at 100 frames and stops on the first frame the dummy is no longer knocked
    // out; by then the whole state must match a fresh match.
    for (int i = 0; i < 100 && session.state.fighters[1].state == KnockedOut; ++i)
        session.Step();
    EXPECT_EQ(GameStateChecksum(session.state), GameStateChecksum([] {
        GameState fresh;
        fresh.inputEnabled = 1;
        return fresh;
    }()));
}

TEST(TrainingRules, F3PutsBothFightersBackWithFullHealth)
{
    TrainingSettings settings;
    settings.dummy = DummyAction::Walk;
    Session session(settings);
    session.keys.down[kFighterKeys[0].right] = true;
    // Ten frames walking right and lost health give the reset something to undo.
    session.Steps(10);
    session.keys.down[kFighterKeys[0].right] = false;
    session.state.fighters[0].health = 150;
    session.Tap(kTrainReset);
    // The reset comes before the frame's step: both stand where a match starts, one frame on.
    Session fresh(settings);
    fresh.Step();
    EXPECT_EQ(GameStateChecksum(session.state), GameStateChecksum(fresh.state));
}

TEST(TrainingRules, FrozenNothingMovesAStepIsOneFrameAndResumeGoesOn)
{
    TrainingSettings settings;
    settings.dummy = DummyAction::Walk;
    Session plain(settings), frozen(settings);
    std::vector<uint64_t> expected;
    for (int i = 0; i < 20; ++i) {
        plain.Step();
        expected.push_back(GameStateChecksum(plain.state));
    }
    // After five frames the state is expected[4]; the freeze frame itself and the ten frames after
    // it do not advance it.
    frozen.Steps(5);
    EXPECT_EQ(frozen.Tap(kTrainFreeze), TrainingFrame::Frozen);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(frozen.Step(), TrainingFrame::Frozen);
    EXPECT_EQ(GameStateChecksum(frozen.state), expected[4]);
    for (size_t frame = 5; frame < 8; ++frame) {
        // Each step key plays exactly one frame: the three taps give expected[5], [6] and [7], and
        // the plain Step after each stays frozen.
        EXPECT_EQ(frozen.Tap(kTrainStep), TrainingFrame::Stepped);
        EXPECT_EQ(GameStateChecksum(frozen.state), expected[frame]);
        EXPECT_EQ(frozen.Step(), TrainingFrame::Frozen);
    }
    // The resume key's own frame is played.
    EXPECT_EQ(frozen.Tap(kTrainResume), TrainingFrame::Stepped);
    EXPECT_EQ(GameStateChecksum(frozen.state), expected[8]);
    frozen.Step();
    EXPECT_EQ(GameStateChecksum(frozen.state), expected[9]);
}

TEST(TrainingRules, TheDummyPlaysBackWhatFighterOnePlayedForIt)
{
    Session session;
    // No strike lands, so nothing but the keys moves the fighters during recording and playback.
    session.actions.touch = false;
    const FighterKeys &k = kFighterKeys[0];
    // Recorded: from the F8 frame to the frame before the next F8.
    std::vector<uint8_t> played;
    session.Tap(kTrainRecordDummy);
    // Entry 0 stands for the F8 frame itself, on which no fighter key is held.
    played.push_back(0);
    for (const auto &[key, frames] :
        { std::pair { k.left, 6 }, std::pair { k.attack2, 1 }, std::pair { 0u, 25 }, std::pair { k.crouch, 3 } }) {
        for (int i = 0; i < frames; ++i) {
            session.keys.down[key] = key != 0;
            session.Step();
            EXPECT_EQ(session.state.fighters[0].state, Idle) << "fighter 1 stands while the dummy is recorded";
            // While recording, fighter 1's keys show up as the dummy's input (index 1) while
            // fighter 1 itself stays Idle.
            played.push_back(session.readout.inputs[1].entries[0].buttons);
            session.keys.down[key] = false;
        }
    }
    EXPECT_EQ(played[1], BUTTON_LEFT);
    session.Tap(kTrainRecordDummy);
    EXPECT_EQ(session.training.recorded, static_cast<int32_t>(played.size()));

    session.Tap(kTrainPlayDummy);
    std::vector<uint8_t> replayed { session.readout.inputs[1].entries[0].buttons };
    // Twice the recording is checked, 72 frames; frame i must equal played[i % 36], so playback
    // starts on the tap frame and loops back to its start.
    for (size_t i = 1; i < 2 * played.size(); ++i) {
        session.Step();
        replayed.push_back(session.readout.inputs[1].entries[0].buttons);
    }
    for (size_t i = 0; i < replayed.size(); ++i)
        ASSERT_EQ(replayed[i], played[i % played.size()]) << "frame " << i << " of the playback";
}

} // namespace
} // namespace tarn
