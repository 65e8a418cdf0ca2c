// training_rules.cpp -- a training frame: the training keys, the dummy's keys, the classic frame,
// the refill and the reset
#include "game/training_rules.h"

#include "game/match_frame.h"

#include <cstring>

namespace tarn {

namespace {

// The training keys in the order of their bits in TrainingState::trainingKeysDown.
constexpr uint8_t kTrainingKeys[] = { kTrainDummyAction, kTrainRefill, kTrainReset, kTrainHitAreas, kTrainInputs,
    kTrainDamage, kTrainFrameData, kTrainRecordDummy, kTrainPlayDummy, kTrainFreeze, kTrainStep, kTrainResume };

// Returns the key's bit by its place in kTrainingKeys: kTrainReset is third, so it gives 1u << 2 =
// 4. A key not in the table gives 0, so a test against any mask with it is false. The twelve keys
// fit in 32 bits.
constexpr uint32_t Bit(uint8_t key)
{
    for (uint32_t i = 0; i < sizeof kTrainingKeys; ++i)
        if (kTrainingKeys[i] == key)
            return 1u << i;
    return 0;
}

// Holds only whether each key is down now. StepTraining compares this mask with last frame's mask
// to turn held keys into presses.
uint32_t TrainingKeysDown(const KeyInput &keys)
{
    uint32_t down = 0;
    for (uint8_t key : kTrainingKeys)
        if (keys.IsKeyDown(key))
            down |= Bit(key);
    return down;
}

// The keys the fighters read this frame: each fighter's own keys answer from its buttons, every
// other key as the keyboard has it.
class FrameKeys final : public KeyInput {
public:
    // Keeps references to the keyboard, the key table and the buttons array, so it is only used
    // while those live, as inside one StepTraining call.
    FrameKeys(const KeyInput &people, const FighterKeys *table, const uint8_t (&buttons)[2])
        : people(people)
        , table(table)
        , buttons(buttons)
    {
    }
    // Open and Poll only report 1. The keyboard underneath is polled by whoever owns it, and the
    // buttons are fixed for the frame.
    int Open() override { return 1; }
    int Poll() override { return 1; }
    int IsKeyDown(uint32_t code) const override
    {
        // Only the low byte is compared, as each fighter key is also masked with 255. A code with
        // higher bits set still matches its fighter key.
        code &= 255;
        // Fighter 0's keys are searched first, so a key in both tables answers from buttons[0].
        // For example, if table[0].jump equals the code, the result is buttons[0] & BUTTON_JUMP.
        for (int f = 0; f < 2; ++f) {
            const FighterKeys &k = table[f];
            const std::pair<uint32_t, uint8_t> pairs[]
                = { { k.right, BUTTON_RIGHT }, { k.left, BUTTON_LEFT }, { k.crouch, BUTTON_CROUCH },
                      { k.jump, BUTTON_JUMP }, { k.attack1, BUTTON_ATTACK1 }, { k.attack2, BUTTON_ATTACK2 } };
            for (const auto &[key, bit] : pairs)
                if ((key & 255) == code)
                    return (buttons[f] & bit) != 0 ? 1 : 0;
        }
        // A key that belongs to neither fighter, such as a training key, is read from the real
        // keyboard.
        return people.IsKeyDown(code);
    }

private:
    const KeyInput &people;
    const FighterKeys *table;
    const uint8_t (&buttons)[2];
};

// Acts only on keys newly pressed this frame. Each key is handled in turn, so several pressed
// together all take effect, in this order.
void ApplyTrainingKeys(GameState &state, TrainingState &training, uint32_t pressed)
{
    auto was = [pressed](uint8_t key) { return (pressed & Bit(key)) != 0; };
    if (was(kTrainDummyAction)) {
        // Cycles through the actions: Computer (4) + 1 = 5, and 5 % 5 = 0 gives Stand. Any
        // recording or playback stops, so the new action shows at once.
        training.dummy = static_cast<DummyAction>((static_cast<int32_t>(training.dummy) + 1) % kDummyActions);
        training.recording = training.playing = false;
    }
    if (was(kTrainRefill)) {
        training.refill = !training.refill;
        // A pending refill is dropped whether refill was switched on or off.
        training.refillIn = 0;
    }
    if (was(kTrainReset)) {
        // Playback also restarts from the first kept frame, and no refill is left pending.
        ResetFighters(state);
        training.refillIn = 0;
        training.playedAt = 0;
    }
    const std::pair<uint8_t, uint32_t> overlays[] = { { kTrainHitAreas, OVERLAY_HIT_AREAS },
        { kTrainInputs, OVERLAY_INPUTS }, { kTrainDamage, OVERLAY_DAMAGE }, { kTrainFrameData, OVERLAY_FRAME_DATA } };
    // XOR flips each overlay's bit, so a second press restores it.
    for (const auto &[key, overlay] : overlays)
        if (was(key))
            training.overlays ^= overlay;
    if (was(kTrainRecordDummy)) {
        training.recording = !training.recording;
        // Starting a recording drops the old one and stops playback. Stopping keeps the frames
        // recorded so far.
        if (training.recording) {
            training.recorded = 0;
            training.playing = false;
        }
    }
    if (was(kTrainPlayDummy)) {
        // Playback toggles, but it starts only when frames were kept: with recorded 0, playing
        // stays false. Playback always restarts at frame 0.
        training.playing = !training.playing && training.recorded > 0;
        training.recording = false;
        training.playedAt = 0;
    }
    // Freeze and Resume set the flag rather than toggle it. If both are pressed in one frame,
    // Resume wins, being checked last.
    if (was(kTrainFreeze))
        training.frozen = true;
    if (was(kTrainResume))
        training.frozen = false;
}

// The dummy's buttons for this frame; a recording in progress takes fighter 1's.
uint8_t DummyButtons(const GameState &state, TrainingState &training, uint8_t playerButtons, KeyInput *computer,
    const FighterKeys &dummyKeys)
{
    // The frame is written at `recorded` and then counted. Recording stops on reaching
    // kDummyRecordFrames, so the index stays below it. The dummy mirrors the player live.
    if (training.recording) {
        training.dummyKeys[static_cast<size_t>(training.recorded++)] = playerButtons;
        // A full recording stops by itself; what was kept stays.
        if (training.recorded == kDummyRecordFrames)
            training.recording = false;
        return playerButtons;
    }
    if (training.playing) {
        // playing is only true while recorded is above 0, as ApplyTrainingKeys sets them. The
        // index wraps: with recorded 3 it plays 0, 1, 2, 0.
        const uint8_t buttons = training.dummyKeys[static_cast<size_t>(training.playedAt)];
        training.playedAt = (training.playedAt + 1) % training.recorded;
        return buttons;
    }
    switch (training.dummy) {
    case DummyAction::Stand:
        return 0;
    case DummyAction::Crouch:
        return BUTTON_CROUCH;
    case DummyAction::Jump:
        return BUTTON_JUMP;
    case DummyAction::Walk:
        // The dummy always walks toward fighter 0: standing to its right, it presses left.
        return state.fighters[1].x > state.fighters[0].x ? BUTTON_LEFT : BUTTON_RIGHT;
    case DummyAction::Computer:
        // Without a computer, this action acts like Stand.
        if (!computer)
            return 0;
        // Reached only when neither recording nor playing, so the computer is polled only on those
        // frames.
        computer->Poll();
        return FighterButtons(*computer, dummyKeys);
    }
    // Reached only by a dummy value outside the enum.
    return 0;
}

// Health comes back kRefillDelay frames after the last blow, for both fighters at once.
void Refill(GameState &state, TrainingState &training, const TrainingReadout &readout)
{
    // A fighter counts as struck when its health is below readout.healthBefore.
    bool struck = false;
    for (int f = 0; f < 2; ++f)
        struck = struck || state.fighters[f].health < readout.healthBefore[f];
    if (struck) {
        // Each blow restarts the countdown, so health returns only after kRefillDelay frames with
        // no blow. With refill off, 0 leaves nothing pending.
        training.refillIn = training.refill ? kRefillDelay : 0;
        return;
    }
    // Counts down once per stepped frame, and on reaching 0 refills both fighters to a default
    // Fighter's health. It starts at 45, so health returns on the 45th quiet frame.
    if (training.refillIn > 0 && --training.refillIn == 0)
        for (Fighter &fighter : state.fighters)
            fighter.health = Fighter {}.health;
}

} // namespace

// Replaces the whole game state with a default one; only inputEnabled carries over.
void ResetFighters(GameState &state)
{
    const int32_t inputEnabled = state.inputEnabled;
    state = GameState {};
    state.inputEnabled = inputEnabled;
}

TrainingFrame StepTraining(GameState &state, TrainingState &training, TrainingReadout &readout, const KeyInput &keys,
    MatchActions &actions, const FighterKeys *fighterKeys, KeyInput *computer)
{
    const uint32_t down = TrainingKeysDown(keys);
    // Keys down now but not last frame: last 0b100 and now 0b110 give 0b010.
    const uint32_t pressed = down & ~training.trainingKeysDown;
    training.trainingKeysDown = down;
    ApplyTrainingKeys(state, training, pressed);
    // Training keys still apply while frozen. The frame is skipped unless Step was pressed, which
    // runs exactly one frame.
    if (training.frozen && (pressed & Bit(kTrainStep)) == 0)
        return TrainingFrame::Frozen;

    BeginReadoutFrame(readout, state);
    const uint8_t playerButtons = FighterButtons(keys, fighterKeys[0]);
    uint8_t buttons[2];
    // While recording, fighter 0 stands still, because its keys drive the dummy instead.
    buttons[0] = training.recording ? 0 : playerButtons;
    // Runs after ApplyTrainingKeys, so a press this frame already changes what the dummy does.
    buttons[1] = DummyButtons(state, training, playerButtons, computer, fighterKeys[1]);
    const FrameKeys frameKeys(keys, fighterKeys, buttons);
    WatchedActions watched(actions, state, readout);
    const bool knockedOut = StepMatch(state, frameKeys, watched, fighterKeys);
    EndReadoutFrame(readout, state, buttons);
    // A knock-out that has run its course starts the fighters again: training never ends.
    if (knockedOut) {
        // After a knock-out, Refill is skipped for that frame.
        ResetFighters(state);
        training.refillIn = 0;
        return TrainingFrame::Stepped;
    }
    // Runs after StepMatch, so health is compared after this frame's blows.
    Refill(state, training, readout);
    return TrainingFrame::Stepped;
}

} // namespace tarn
