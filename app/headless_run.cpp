// headless_run.cpp -- the frame limit, pictures, hashes and sound of a headless run, and its summary
#include "app/headless_run.h"

#include "game/state_checksum.h"
#include "platform/headless/headless_audio.h"
#include "platform/keyboard.h"

#include <cinttypes>
#include <cstdio>

namespace tarn {

HeadlessRun::HeadlessRun(HeadlessPlatform &platform, const Options &options)
    : platform(platform)
    , options(options)
    , written(options.screenshots.size(), false)
{
}

bool HeadlessRun::Start(std::atomic<bool> &stopFlag, std::string &error)
{
    stop = &stopFlag;
    // A line a frame: gathered, so that a run writes them in a few large pieces. In the browser
    // every write to the page's console waits for the page's thread, which cost more than the
    // frame itself.
    constexpr size_t kHashBufferBytes = 64 * 1024;
    if (!options.frameHashes.empty() && !hashes.Create(options.frameHashes, kHashBufferBytes)) {
        error = hashes.Error();
        return false;
    }
    platform.presenter.afterPresent = [this](uint64_t count) { AfterFrame(count); };
    return true;
}

void HeadlessRun::Fail(const std::string &line)
{
    for (const std::string &known : failures)
        if (known == line)
            return;
    failures.push_back(line);
}

void HeadlessRun::AfterFrame(uint64_t count)
{
    if (limitReached)
        return;
    for (size_t i = 0; i < options.screenshots.size(); ++i) {
        const Options::Screenshot &shot = options.screenshots[i];
        if (shot.frame != count)
            continue;
        std::string error;
        written[i] = platform.presenter.WriteScreenshot(shot.file, error);
        if (!written[i])
            Fail(error);
    }
    if (hashes.IsOpen()) {
        char line[48];
        const int length = std::snprintf(
            line, sizeof line, "%" PRIu64 " %016" PRIx64 "\n", count, platform.presenter.LastFrameHash());
        hashes.Write(line, static_cast<size_t>(length));
    }
    // A key script that has run out, while the game waits after its match, reads as Escape: a
    // scripted run always ends.
    const auto &changes = platform.keyboard.script.Changes();
    const bool afterMatch = !game || game->WaitingAfterMatch();
    if (platform.presenter.Holding() && afterMatch && (changes.empty() || changes.back().frame < count))
        platform.keyboard.SetKey(kDikEscape, true);
    if (count == options.frames) {
        // The limit stops the game on this frame: the sound ends here and no later frame counts.
        limitReached = true;
        platform.audio->Stop();
        stop->store(true);
    }
}

bool HeadlessRun::Finish()
{
    const uint64_t shown = platform.presenter.FrameCount();
    for (size_t i = 0; i < options.screenshots.size(); ++i) {
        const Options::Screenshot &shot = options.screenshots[i];
        if (shot.frame == 0) {
            std::string error;
            written[i] = platform.presenter.WriteScreenshot(shot.file, error);
            if (!written[i])
                Fail(error);
        } else if (!written[i] && shot.frame > shown) {
            Fail("frame " + std::to_string(shot.frame) + " was never shown: '" + shot.file + "' not written");
        }
    }
    if (!options.audioOut.empty()) {
        std::string error;
        if (!platform.audio->WriteWav(options.audioOut, error))
            Fail(error);
    }
    if (hashes.IsOpen() && !hashes.Close())
        Fail(hashes.Error());
    for (const std::string &line : failures)
        std::fprintf(stderr, "tarnholme: %s\n", line.c_str());
    return failures.empty();
}

namespace {

// The match being played (or last played), with the matches that ended before it when there were
// rematches: "match 1: round 1 ...; match fighter 2; match 2: ...".
std::string DescribeMatches(const Game &game)
{
    const int32_t current = game.progress.matchNumber;
    if (current == 0)
        return DescribeMatch(game.progress);
    std::string text;
    for (int32_t m = 0; m < current && m < Game::kMatchesKept; ++m)
        text += "match " + std::to_string(m + 1) + ": " + DescribeMatch(game.finishedMatches[static_cast<size_t>(m)])
            + "; ";
    if (current > Game::kMatchesKept)
        text += std::to_string(current - Game::kMatchesKept) + " more matches; ";
    return text + "match " + std::to_string(current + 1) + ": " + DescribeMatch(game.progress);
}

} // namespace

std::string HeadlessRun::Summary(const Game &game, uint64_t framesShown)
{
    std::string how;
    const std::string at = " at frame " + std::to_string(game.framesPlayed);
    switch (game.matchEnd) {
    case Game::MatchEnd::KnockOut:
        how = std::string("fighter ") + (game.state.fighters[0].health == 0 ? "1" : "2") + " knocked out" + at;
        break;
    case Game::MatchEnd::Escape:
        how = "Escape" + at;
        break;
    case Game::MatchEnd::Stopped:
        how = "stopped" + at;
        break;
    case Game::MatchEnd::MatchOver:
        how = "the match ended" + at;
        break;
    case Game::MatchEnd::Playing:
        how = "the match did not start";
        break;
    }
    // With rounds, who won each round and the match; after rematches, every match of the run.
    if (game.rounded)
        how = DescribeMatches(game) + "; " + how;
    char checksum[24];
    std::snprintf(checksum, sizeof checksum, "%016" PRIx64, GameStateChecksum(game.state));
    return std::to_string(framesShown) + " frames shown; " + how + "; state " + checksum;
}

} // namespace tarn
