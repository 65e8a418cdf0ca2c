// options.h -- the command line
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

struct Options {
    bool help = false;
    bool version = false;
    bool windowed = false;
    bool headless = false;
    std::string dataDir; // empty: found at start-up
    std::string keysFile; // headless key script
    uint64_t frames = 0; // headless: stop after this many frames (0: no limit)
    struct Screenshot {
        uint64_t frame = 0; // frame N (0: the last frame shown) ...
        std::string file; // ... as this BMP file
    };
    std::vector<Screenshot> screenshots; // headless, in the order given
    std::string audioOut; // headless: write the played audio as WAV
    std::string frameHashes; // headless: write each shown frame's hash, one line per frame
    std::string recordFile; // write the key snapshots the game read
    std::string replayFile; // play recorded key snapshots back
    bool demo = false; // play the demo recording from the data folder
    bool fullscreen = false;
    std::string settingsFile; // another settings file than the player's own
    // These win over the settings file when given.
    std::optional<int32_t> scale; // 0: the largest whole multiple that fits
    std::optional<int32_t> musicVolume; // 0..64
    std::optional<int32_t> effectsVolume; // 0..64
    // Online play: host (listen) or join (connect); at most one.
    bool host = false;
    std::string hostAddress; // --host: "" (every interface), else the address to listen on
    uint16_t hostPort = 0; // --host: 0 for the default port
    std::string join; // --join: HOST[:PORT]
    uint32_t inputDelay = 1; // frames, 0 .. 4
    bool inputDelayGiven = false; // --input-delay N or auto: else auto through a lobby, 1 directly
    bool inputDelayAuto = false; // --input-delay auto: from the round trip measured while connecting
    bool realTime = false; // headless: pace frames to the wall clock
    // Online play through a lobby: open a room, join one by its code, or quick match; at most one.
    std::string lobby; // --lobby: nats://HOST:PORT ("": the settings' lobby)
    bool createRoom = false; // --create-room ...
    bool publicRoom = false; // ... listed for everyone, not found by its code alone
    std::string room; // --room: the code of the room to join
    bool quickMatch = false; // --quick-match
    // The servers that find a way through routers: STUN tells a machine its outside address, a TURN
    // relay carries a match that finds no direct path ("": the settings', HOST[:PORT] otherwise).
    std::string turn; // --turn
    std::string stun; // --stun ("": the relay answers for it)
    std::string turnUser; // --turn-user (the password never comes from the command line)
    std::string watch; // --watch: the public part of the room whose match is watched
    bool ThroughLobby() const { return createRoom || !room.empty() || quickMatch; }
    bool Online() const { return host || !join.empty() || ThroughLobby(); }
    bool computer[2] = {}; // --cpu: fighters the computer plays
    int32_t level[2] = { 2, 2 }; // --level: the computer's level for each fighter
    bool seedGiven = false; // --seed: the computer's seed ...
    uint64_t seed = 0; // ... (otherwise from the clock, or 1 in headless runs)
    int32_t rounds = 0; // --rounds: best of N (0: not given)
    bool training = false; // --training: fighter 1 against a dummy
    std::optional<std::string> dummy; // --dummy: the dummy's first action, by name
    bool noRefill = false; // --no-refill: training health does not come back
    bool frameData = false; // --frame-data: print the attacks' frame data and exit
    bool menu = false; // --menu: the title and the menus choose the matches

    bool AnyComputer() const { return computer[0] || computer[1]; }
};

// Parses argv; false with `error` set (one line) for an unknown option or a bad value.
bool ParseOptions(const std::vector<std::string> &args, Options &options, std::string &error);

// The --help text.
const char *UsageText();

// The data folder to use: --data when given, else the first of the working directory and
// `fallbackDirs` (in order) that holds the game's files, else the working directory.
std::string ResolveDataDir(const Options &options, const std::vector<std::string> &fallbackDirs);

} // namespace tarn
