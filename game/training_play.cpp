// training_play.cpp -- training on the game thread: the dummy's computer, the frames, freezing and
// the overlays
#include "engine/music/sound_calls.h"
#include "game/computer_player.h"
#include "game/engine_actions.h"
#include "game/game.h"
#include "game/training_overlay.h"

namespace tarn {

namespace {

// The computer dummy sees the game state only: no person's key reaches it.
class NoPeople final : public KeyInput {
public:
    int Open() override { return 1; }
    int Poll() override { return 1; }
    int IsKeyDown(uint32_t) const override { return 0; }
};

} // namespace

void Game::PlayTraining(GameContext &context)
{
    LoadFont(context);
    const TrainingSettings &settings = context.rules.trainingSettings;
    training = TrainingState(settings);
    readout = TrainingReadout {};
    // The computer fights in rounds' fight phase; training is one endless fight.
    progress = MatchProgress {};
    progress.phase = RoundPhase::Fight;
    ComputerSettings computerSettings;
    computerSettings.plays[1] = true;
    computerSettings.level[1] = settings.level;
    computerSettings.seed = context.rules.trainingSeed;
    computerSettings.keys = context.fighterKeys;
    NoPeople noPeople;
    ComputerPlayer computer(noPeople, state, progress, computerSettings);
    while (!context.stopRequested.load() && PlayTrainingFrame(context, computer))
        ++framesPlayed;
}

// One frame. Frozen, the scene is drawn again as it stands, so the overlays can still be switched;
// the music is silent until the match moves on, and a frame played while frozen is heard for that
// frame only: the next frozen frame cuts its effects.
bool Game::PlayTrainingFrame(GameContext &context, KeyInput &computer)
{
    if (ReadKeysAfterTheIntro(context))
        return false;

    const bool wasFrozen = training.frozen;
    EngineActions actions(display, banks, sound, sfxBank.get(), effectsVolume, lastSprites);
    const TrainingFrame frame
        = StepTraining(state, training, readout, context.keys, actions, context.fighterKeys, &computer);
    if (training.frozen != wasFrozen)
        SetMusicVolume(sound, music, training.frozen ? 0 : musicVolume);
    if (frame == TrainingFrame::Frozen) {
        StopSoundEffects(sound, sfxBank.get());
        actions.DrawHeldScene(state);
    }
    DrawHealthBars();
    if (training.overlays & OVERLAY_HIT_AREAS)
        DrawHitAreas(display, banks, state, readout.probe);
    DrawTrainingText(display, fontBank, training, readout, state);
    PresentFrame(display);
    return true;
}

} // namespace tarn
