// round_play.cpp -- rounds around the classic match: announce, fight against the clock, hold the
// round's end, name the winner, and start again
#include "engine/music/sound_calls.h"
#include "engine/render/sprite_draw.h"
#include "game/banner_text.h"
#include "game/engine_actions.h"
#include "game/font_layout.h"
#include "game/game.h"
#include "game/round_rules.h"

#include <cstdio>

namespace tarn {

namespace {

constexpr int32_t kFightBannerFrames = 30; // "FIGHT" over the first second of a round
constexpr int32_t kTimerY = 24;
constexpr int32_t kMarkY = 49;
constexpr int32_t kMarkSpacing = 12;
constexpr int32_t kBarLeft[2] = { 30, 190 };
constexpr int32_t kBarWidth = 100;

} // namespace

void Game::LoadFont(const GameContext &context)
{
    fontBank.Load(display, DataFilePath(context.dataDir, kFontBankFile).c_str());
    if (fontBank.error != SpriteBankError::None)
        std::fprintf(stderr, "tarnholme: %s: %s\n", kFontBankFile, DescribeSpriteBankError(fontBank.error));
}

void Game::PlayRounds(GameContext &context)
{
    LoadFont(context);
    progress = MatchProgress {};
    progress.matchNumber = context.matchNumber;
    while (!context.stopRequested.load() && PlayRoundFrame(context))
        ++framesPlayed;
}

// One frame of whichever phase the match is in. As in the classic match, keys are read only once
// the music has left its intro, and Escape ends the game in any phase.
bool Game::PlayRoundFrame(GameContext &context)
{
    if (ReadKeysAfterTheIntro(context))
        return false;

    EngineActions actions(display, banks, sound, sfxBank.get(), effectsVolume, lastSprites);
    const RoundFrame frame = StepRounds(state, progress, context.keys, actions, context.rules, context.fighterKeys);
    NoteFinishedMatch();
    // The front end shows the result on a screen of its own, from the match's first frame over.
    if (context.frontEnd && progress.phase == RoundPhase::MatchOver && frame == RoundFrame::Drawn
        && progress.phaseFrames == 1) {
        DrawHealthBars();
        DrawRoundOverlay(context.rules);
        PresentFrame(display);
        matchEnd = MatchEnd::MatchOver;
        return false;
    }
    switch (frame) {
    case RoundFrame::AttractOver:
        matchEnd = MatchEnd::MatchOver;
        return false;
    case RoundFrame::Held:
        // A held frame, paced and counted like the others (a headless run's key script that has run
        // out then reads as Escape, so the run ends).
        HoldFrame(display);
        return true;
    case RoundFrame::Drawn:
        break;
    }
    DrawHealthBars();
    DrawRoundOverlay(context.rules);
    PresentFrame(display);
    return true;
}

// Each match that reached its end is kept for the run's summary, so that a rematch's result does
// not hide the first match's (the first kMatchesKept of them; later ones are counted).
void Game::NoteFinishedMatch()
{
    if (progress.phase != RoundPhase::MatchOver || progress.matchNumber < matchesFinished)
        return;
    if (progress.matchNumber < kMatchesKept)
        finishedMatches[static_cast<size_t>(progress.matchNumber)] = progress;
    matchesFinished = progress.matchNumber + 1;
}

// The timer, the round marks under the bars, and the banner of the phase.
void Game::DrawRoundOverlay(const MatchRules &rules)
{
    char timer[12];
    std::snprintf(timer, sizeof timer, "%d", TimerSeconds(progress.framesLeft));
    DrawCentredText(display, fontBank, timer, kScreenCentre, kTimerY, TextSize::Large);

    const int32_t marks = WinsNeeded(rules.rounds);
    for (int f = 0; f < 2; ++f) {
        for (int32_t i = 0; i < marks; ++i) {
            const int32_t x
                = f == 0 ? kBarLeft[0] + i * kMarkSpacing : kBarLeft[1] + kBarWidth - kMarkSize - i * kMarkSpacing;
            DrawFrame(display, fontBank, i < progress.wins[f] ? kWonMarkSprite : kOpenMarkSprite, x, kMarkY, 0);
        }
    }

    char round[24];
    const char *banner = nullptr;
    switch (progress.phase) {
    case RoundPhase::Announce:
        std::snprintf(round, sizeof round, "ROUND %d", progress.round);
        banner = round;
        break;
    case RoundPhase::Fight:
        banner = progress.phaseFrames <= kFightBannerFrames ? "FIGHT" : nullptr;
        break;
    case RoundPhase::RoundOver:
        banner = WinnerBanner(rules, progress.results[static_cast<size_t>(progress.roundsPlayed - 1)]);
        break;
    case RoundPhase::MatchOver:
        banner = WinnerBanner(rules, progress.matchWinner);
        if (!rules.attract && !frontEndMatch)
            DrawCentredText(
                display, fontBank, "ATTACK: REMATCH   ESCAPE: LEAVE", kScreenCentre, kHintY, TextSize::Small);
        break;
    }
    if (banner)
        DrawCentredText(display, fontBank, banner, kScreenCentre, kBannerY, TextSize::Large);
}

} // namespace tarn
