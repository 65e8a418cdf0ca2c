// headless_run.h -- what a headless run does beside the game: its frame limit, pictures, hashes,
// sound file and the summary line it ends with
#pragma once

#include "app/options.h"
#include "game/game.h"
#include "platform/headless/headless_platform.h"
#include "platform/output_file.h"

#include <atomic>
#include <string>
#include <vector>

namespace tarn {

class HeadlessAudioDevice;

// Everything here runs on the game thread, inside the presenter's after-frame call, so a frame
// limit stops the match on exactly that frame and a picture is taken of exactly that frame,
// however the threads are scheduled.
class HeadlessRun {
public:
    HeadlessRun(HeadlessPlatform &platform, const Options &options);

    // Opens the frame-hash file and hooks the presenter; false with `error` set when the file
    // cannot be made. `stop` is the flag the game loop watches.
    bool Start(std::atomic<bool> &stop, std::string &error);

    // After the run: writes the last-frame pictures and the sound, closes the hash file and names
    // every file that was not written, one line each on stderr. True when all were written.
    bool Finish();

    // The line a headless run ends with, e.g. "1300 frames shown; fighter 2 knocked out at frame
    // 1261; state 0123456789abcdef"; with rounds the rounds' and the match's winners come first,
    // e.g. "round 1 fighter 1 by knock-out, round 2 fighter 1 on time; match fighter 1".
    static std::string Summary(const Game &game, uint64_t framesShown);

    // The game whose match end tells a held frame after the match from one held during it (an
    // online match holds frames while it waits for the other machine); without it every held
    // frame counts as after the match.
    const Game *game = nullptr;

private:
    void AfterFrame(uint64_t count);
    void Fail(const std::string &line);

    HeadlessPlatform &platform;
    const Options &options;
    std::atomic<bool> *stop = nullptr;
    std::vector<bool> written; // per screenshot
    OutputFile hashes;
    std::vector<std::string> failures;
    bool limitReached = false;
};

} // namespace tarn
