// round_play.cpp -- rounds around the classic match: announce, fight against the clock, hold the
// round's end, name the winner, and start again
#include "engine/music/sound_calls.h"
#include "engine/render/sprite_draw.h"
#include "game/banner_text.h"
#include "game/engine_actions.h"
#include "game/font_layout.h"
#include "game/game.h"

#include <cstdio>

namespace tarn {

namespace {

constexpr int32_t kAnnounceFrames = 45; // "ROUND n" stays at least this long
constexpr int32_t kFightBannerFrames = 30; // "FIGHT" over the first second of a round
constexpr int32_t kRoundOverFrames = 90; // the end of a round held, with its winner
constexpr int32_t kAttractMatchOverFrames = 90; // attract mode: the winner shown, then on
constexpr int32_t kTimerY = 24;
constexpr int32_t kMarkY = 49;
constexpr int32_t kMarkSpacing = 12;
constexpr int32_t kBannerY = 62;
constexpr int32_t kHintY = 92;
constexpr int32_t kScreenCentre = 160;
constexpr int32_t kBarLeft[2] = { 30, 190 };
constexpr int32_t kBarWidth = 100;

// Keys for fighters that stand between rounds: nothing is pressed.
class NoKeys final : public KeyInput {
public:
    int Open() override { return 1; }
    int Poll() override { return 1; }
    int IsKeyDown(uint32_t) const override { return 0; }
};

bool AnyAttackDown(const KeyInput &keys, const FighterKeys *table)
{
    for (int f = 0; f < 2; ++f)
        if (keys.IsKeyDown(table[f].attack1) || keys.IsKeyDown(table[f].attack2))
            return true;
    return false;
}

} // namespace

void Game::PlayRounds(GameContext &context)
{
    fontBank.Load(display, DataFilePath(context.dataDir, kFontBankFile).c_str());
    if (fontBank.error != SpriteBankError::None)
        std::fprintf(stderr, "tarnholme: %s: %s\n", kFontBankFile, DescribeSpriteBankError(fontBank.error));
    rounded = true;
    progress = MatchProgress {};
    matchEnd = MatchEnd::Playing;
    while (!context.stopRequested.load() && PlayRoundFrame(context))
        ++framesPlayed;
    if (matchEnd == MatchEnd::Playing)
        matchEnd = MatchEnd::Stopped;
    fontBank.Free();
}

// One frame of whichever phase the match is in. As in the classic match, keys are read only once
// the music has left its intro, and Escape ends the game in any phase.
bool Game::PlayRoundFrame(GameContext &context)
{
    if (ReadKeysAfterTheIntro(context))
        return false;

    const MatchRules &rules = context.rules;
    switch (progress.phase) {
    case RoundPhase::Announce:
        StepWithoutKeys();
        if (++progress.phaseFrames >= kAnnounceFrames && state.inputEnabled) {
            progress.phase = RoundPhase::Fight;
            progress.phaseFrames = 0;
        }
        break;
    case RoundPhase::Fight:
        ++progress.phaseFrames;
        if (StepFight(context))
            EndRound(rules, KnockOutWinner(state), true);
        else if (--progress.framesLeft == 0)
            EndRound(rules, TimeOutWinner(state), false);
        break;
    case RoundPhase::RoundOver:
        DrawHeldScene();
        if (++progress.phaseFrames < kRoundOverFrames)
            break;
        if (progress.matchWinner == kUndecided) {
            ++progress.round;
            StartRound();
        } else {
            progress.phase = RoundPhase::MatchOver;
            progress.phaseFrames = 0;
            rematchArmed = false;
        }
        break;
    case RoundPhase::MatchOver:
        ++progress.phaseFrames;
        if (rules.attract && progress.phaseFrames >= kAttractMatchOverFrames) {
            if (rules.singleMatch) {
                matchEnd = MatchEnd::MatchOver;
                return false;
            }
            StartMatch();
            StepWithoutKeys();
        } else if (!rules.attract && RematchAsked(context)) {
            StartMatch();
            StepWithoutKeys();
        } else if (!rules.attract && progress.phaseFrames > 1) {
            // Waiting for a rematch or Escape, the picture stays as it is: a held frame, paced and
            // counted like the others (a headless run's key script that has run out then reads as
            // Escape, so the run ends).
            HoldFrame(display);
            return true;
        } else {
            DrawHeldScene();
        }
        break;
    }
    DrawHealthBars();
    DrawRoundOverlay(rules);
    PresentFrame(display);
    return true;
}

// Between rounds the fighters stand and breathe: their state steps run with no key pressed.
void Game::StepWithoutKeys()
{
    NoKeys none;
    EngineActions actions(display, banks, sound, sfxBank.get(), effectsVolume, lastSprites);
    for (int f = 0; f < 2; ++f) {
        if (f == 0)
            DrawFrame(display, banks[0], kBackgroundSprite, state.scrollX, 0, 0);
        StepFighter(state, f, none, actions);
    }
}

// The classic match's frame; true when a knock-out has run its course, the scene then held as
// it last stood (the classic match does not show that frame, which may lack a fighter).
bool Game::StepFight(GameContext &context)
{
    EngineActions actions(display, banks, sound, sfxBank.get(), effectsVolume, lastSprites);
    for (int f = 0; f < 2; ++f) {
        if (!IsBusy(state.fighters[f].state))
            HandleInput(state, f, context.keys, context.fighterKeys[f]);
        if (f == 0)
            DrawFrame(display, banks[0], kBackgroundSprite, state.scrollX, 0, 0);
        if (StepFighter(state, f, context.keys, actions, context.fighterKeys[f])) {
            DrawHeldScene();
            return true;
        }
    }
    return false;
}

void Game::DrawHeldScene()
{
    DrawFrame(display, banks[0], kBackgroundSprite, state.scrollX, 0, 0);
    for (int f = 0; f < 2; ++f)
        DrawFrame(
            display, banks[f], static_cast<uint32_t>(lastSprites[f]), state.fighters[f].x, state.fighters[f].y, 0);
}

void Game::EndRound(const MatchRules &rules, int32_t winner, bool knockOut)
{
    NoteRoundResult(progress, rules, winner, knockOut);
    progress.phase = RoundPhase::RoundOver;
    progress.phaseFrames = 0;
}

// Both fighters back in their places for the next round; the music plays on, so keys stay enabled.
void Game::StartRound()
{
    const int32_t inputEnabled = state.inputEnabled;
    state = GameState {};
    state.inputEnabled = inputEnabled;
    progress.phase = RoundPhase::Announce;
    progress.phaseFrames = 0;
    progress.framesLeft = kRoundFrames;
}

void Game::StartMatch()
{
    const int32_t matchNumber = progress.matchNumber + 1;
    progress = MatchProgress {};
    progress.matchNumber = matchNumber;
    StartRound();
}

// An attack key pressed after the match ended; one held from the fight on does not count until it
// has been let go.
bool Game::RematchAsked(const GameContext &context)
{
    const bool down = AnyAttackDown(context.keys, context.fighterKeys);
    if (!rematchArmed) {
        rematchArmed = !down;
        return false;
    }
    return down;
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
        if (!rules.attract)
            DrawCentredText(
                display, fontBank, "ATTACK: REMATCH   ESCAPE: LEAVE", kScreenCentre, kHintY, TextSize::Small);
        break;
    }
    if (banner)
        DrawCentredText(display, fontBank, banner, kScreenCentre, kBannerY, TextSize::Large);
}

} // namespace tarn
