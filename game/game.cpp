// game.cpp -- the game loop: start-up, one frame at a time, the wait after the match, shutdown
#include "game/game.h"

#include "engine/music/sound_calls.h"
#include "engine/render/fill.h"
#include "game/engine_actions.h"
#include "game/match_frame.h"
#include "game/pose_frames.h"

#include <algorithm>
#include <cstdio>

namespace tarn {

namespace {

constexpr uint32_t kScreenWidth = 320;
constexpr uint32_t kScreenHeight = 200;
constexpr uint32_t kScreenBits = 16;
// One back buffer in system memory, wait for the vertical blank.
constexpr uint32_t kSurfaceFlags = DISPLAY_SYSTEM_MEMORY | DISPLAY_WAIT_VERTICAL_BLANK;
constexpr uint32_t kFramesPerSecond = 30;
constexpr int32_t kMusicVolume = 32;
constexpr const char *kBankFiles[2] = { "GRUNDA.SPR", "GRUNDAB.SPR" };

bool EscapeDown(const GameContext &context) { return context.keys.IsKeyDown(kDikEscape) != 0; }

} // namespace

void Game::Run(GameContext &context)
{
    const bool started = StartUp(context);
    ReportStartUp(context);
    // Without a screen there is no match to play: what was set up is released at once.
    if (started)
        PlayMatch(context);
    ShutDown(context);
}

void Game::PlayMatch(GameContext &context)
{
    rounded = context.rules.rounded;
    frontEndMatch = context.frontEnd;
    matchEnd = MatchEnd::Playing;
    driver = context.driver;
    // Online play shows its end (the winner) with the font, as the rounds do.
    if (rounded || context.driver)
        LoadFont(context);
    if (context.driver) {
        while (!context.stopRequested.load() && context.driver->PlayFrame(*this, context))
            ++framesPlayed;
    } else if (rounded) {
        PlayRounds(context);
    } else if (context.rules.training) {
        PlayTraining(context);
    } else {
        while (!context.stopRequested.load() && PlayFrame(context))
            ++framesPlayed;
    }
    if (matchEnd == MatchEnd::Playing)
        matchEnd = MatchEnd::Stopped;
    // The front end shows the result itself.
    if (!rounded && !context.frontEnd)
        WaitForEscape(context);
    driver = nullptr;
}

void Game::ResetMatch()
{
    state = GameState {};
    progress = MatchProgress {};
    matchEnd = MatchEnd::Playing;
    framesPlayed = 0;
    matchesFinished = 0; // the matches kept before stay, for a rematch's summary
    lastSprites[0] = lastSprites[1] = 9;
}

bool Game::StartUp(GameContext &context)
{
    Platform &platform = context.platform;
    displayRefusal = DisplayError::None;
    context.keys.Open();
    if (!InitDisplay(display, { platform.GetClock(), platform.GetPresenter() }, nullptr)
        || !SetExclusiveMode(display, &platform.GetWindow()))
        return RefuseDisplay();
    SoundInit(sound, platform.Audio(), platform.GetSystem());
    sfxBank = LoadSoundEffects(sound, DataFilePath(context.dataDir, "SFX.DAT"));
    LoadMusic(sound, music, DataFilePath(context.dataDir, "TEMA1.XM"));
    musicVolume = context.musicVolume ? context.musicVolume->load() : kMusicVolume;
    effectsVolume = static_cast<int16_t>(std::clamp(context.effectsVolume, 0, 64));
    SetMusicVolume(sound, music, musicVolume);
    if (!SetVideoMode(display, kScreenWidth, kScreenHeight, kScreenBits)
        || !CreateDisplaySurfaces(display, kSurfaceFlags, nullptr, nullptr))
        return RefuseDisplay();
    for (int f = 0; f < 2; ++f)
        banks[f].Load(display, DataFilePath(context.dataDir, kBankFiles[f]).c_str());
    ClearDrawingSurface(display);
    SetFrameRate(display, kFramesPerSecond);
    return true;
}

bool Game::RefuseDisplay()
{
    displayRefusal = display.error;
    return false;
}

// The game itself never complains; the player is told once, at start, what is missing and why.
void Game::ReportStartUp(const GameContext &context) const
{
    std::fprintf(stderr, "tarnholme: data folder %s\n", context.dataDir.c_str());
    if (displayRefusal != DisplayError::None)
        std::fprintf(stderr, "tarnholme: display: %s\n", DescribeDisplayError(displayRefusal));
    // Without a sound system the first refusal is why; the player also learns that the game goes
    // on silently, on the same line.
    for (size_t i = 0; i < sound.refusals.size(); ++i) {
        const bool silent = i == 0 && !sound.initialised;
        std::fprintf(stderr, "tarnholme: %s%s\n", sound.refusals[i].c_str(), silent ? "; playing without sound" : "");
    }
    for (int f = 0; f < 2; ++f) {
        const SpriteBank &bank = banks[f];
        if (bank.error != SpriteBankError::None)
            std::fprintf(stderr, "tarnholme: %s: %s\n", kBankFiles[f], DescribeSpriteBankError(bank.error));
        // The first picture that was refused says why; the others are only counted.
        uint32_t refusedPictures = 0;
        for (uint32_t slot = 0; slot < bank.pictureCount; ++slot) {
            if (bank.pictureErrors[slot] == PictureError::None)
                continue;
            if (refusedPictures++ == 0)
                std::fprintf(stderr, "tarnholme: %s: picture %u: %s\n", kBankFiles[f], slot,
                    DescribePictureError(bank.pictureErrors[slot]));
        }
        if (refusedPictures > 1)
            std::fprintf(stderr, "tarnholme: %s: and %u more pictures refused\n", kBankFiles[f], refusedPictures - 1);
        // A frame the match draws that the bank lacks would leave the fighter invisible for it.
        for (const std::string &line : ReportPoseFrameProblems(bank, FindPoseFrameProblems(bank, f == 0)))
            std::fprintf(stderr, "tarnholme: %s: %s\n", kBankFiles[f], line.c_str());
    }
}

// No key works while the music is in its first song position; without music (-1) the keys are
// read from the first frame. True when Escape ends the game on this frame.
bool Game::ReadKeysAfterTheIntro(GameContext &context)
{
    FollowMusicVolume(context);
    int32_t position = -1, row = -1;
    GetMusicPosition(sound, music, position, row);
    if (position != 0)
        state.inputEnabled = 1;
    if (state.inputEnabled)
        context.keys.Poll();
    // The pause is asked only once the keys are read, as Escape is in the classic match.
    if (context.pause && state.inputEnabled && context.pause->LeaveMatch(*this, context)) {
        matchEnd = MatchEnd::Escape;
        return true;
    }
    if (!EscapeDown(context))
        return false;
    matchEnd = MatchEnd::Escape;
    return true;
}

bool Game::PlayFrame(GameContext &context)
{
    if (ReadKeysAfterTheIntro(context))
        return false;

    EngineActions actions(display, banks, sound, sfxBank.get(), effectsVolume, lastSprites);
    if (StepMatch(state, context.keys, actions, context.fighterKeys)) {
        matchEnd = MatchEnd::KnockOut;
        return false; // the knock-out is over; this frame is not shown
    }
    DrawHealthBars();
    PresentFrame(display);
    return true;
}

// A translucent yellow backdrop of 100 pixels and, over it, the health in the fighter's colour.
void Game::DrawHealthBars()
{
    const uint32_t yellow = RgbToPixel(display, 255, 255, 0);
    const uint32_t colours[2] = { RgbToPixel(display, 255, 0, 0), RgbToPixel(display, 0, 0, 255) };
    const int32_t left[2] = { 30, 190 };
    for (int f = 0; f < 2; ++f) {
        FillRect(display, left[f], 30, 100, 15, 0x30, yellow);
        FillRect(display, left[f], 30, state.fighters[f].health / 2, 15, 0, colours[f]);
    }
}

// After a knock-out the last picture stays until Escape, read once a frame. A close request from
// outside (or a pad's Start, which reads as Escape) also ends the wait, so the game can always be
// left. Each wait is a held frame: paced like the match's frames and counted by the headless
// presenter, so its frame numbers and its frame limit go on through the wait.
void Game::WaitForEscape(GameContext &context)
{
    for (;;) {
        FollowMusicVolume(context);
        context.keys.Poll();
        if (EscapeDown(context) || context.stopRequested.load())
            return;
        HoldFrame(display);
    }
}

void Game::ShutDown(GameContext &context)
{
    for (SpriteBank &bank : banks)
        bank.Free();
    fontBank.Free();
    SoundStop(sound);
    FreeSoundEffects(sound, sfxBank);
    SoundShutdown(sound);
    // The mixer that played the module is gone: a later start-up (the front end's next screen)
    // loads and starts it anew.
    music.module.playing = 0;
    SetNormalMode(display, &context.platform.GetWindow());
    tarn::ShutdownDisplay(display);
}

// The volume keys work on the main thread; the game thread owns the sound and sets it.
void Game::FollowMusicVolume(const GameContext &context)
{
    if (!context.musicVolume)
        return;
    const int32_t wanted = context.musicVolume->load(std::memory_order_relaxed);
    if (wanted != musicVolume) {
        musicVolume = wanted;
        SetMusicVolume(sound, music, musicVolume);
    }
}

void Game::ShutdownDisplay() { tarn::ShutdownDisplay(display); }

} // namespace tarn
