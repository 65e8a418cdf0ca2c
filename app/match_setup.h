// match_setup.h -- a match as one value: who drives each fighter, the rules, the seed, and where
// its keys come from and go; made from the command line and checked as a whole
#pragma once

#include "app/options.h"
#include "game/rounds.h"

#include <cstdint>
#include <string>

namespace tarn {

// Who drives one fighter.
enum class Control {
    Keys, // a person at the keyboard or a pad (or a headless key script)
    Computer, // the computer at a level
    Recording, // a recorded match (a --replay file or the data's demo) plays both fighters
    Network, // the person on the other machine of an online match
};

enum class Link { None, Host, Join };

// How an online match meets through the lobby, if it does.
enum class LobbyRole { None, CreateRoom, JoinRoom, QuickMatch };

struct LobbyMeeting {
    LobbyRole role = LobbyRole::None;
    std::string url; // --lobby ("": the settings' lobby)
    bool publicRoom = false; // CreateRoom: listed for everyone
    std::string room; // JoinRoom: the code given
    // The relay and the STUN server as given on the command line ("": the settings'), the relay's
    // user name, and its password (from the settings only: a command line is seen by every user
    // of the machine).
    std::string turn, stun, turnUser, turnPassword;
};

struct MatchSetup {
    Control control[2] = { Control::Keys, Control::Keys };
    int32_t level[2] = { 2, 2 }; // the computer's level for each fighter it plays
    uint64_t seed = 1; // the computer's chances (and the recording's seed line)
    MatchRules rules; // classic or rounds; its computer flags follow `control`

    // A recording played in place of the people: a --replay file or the data's demo. Escape on the
    // keyboard still ends the demo early.
    std::string replayFile;
    bool demo = false;
    std::string recordFile; // where the keys the game reads are written ("" for none)

    // Online: which side this machine takes and where the other one is.
    Link link = Link::None;
    std::string hostAddress; // --host: "" for every interface
    uint16_t port = 0; // --host: 0 for the default port
    std::string joinAddress; // --join: HOST[:PORT]
    LobbyMeeting lobby; // the lobby finds the other machine (and decides `link` for a quick match)
    uint32_t inputDelay = 1;
    bool inputDelayAuto = false; // chosen from the round trip measured while connecting
    bool realTime = false; // a headless online side, or viewer, paced to the wall clock

    bool headless = false;

    // Watching: the room whose newest match is watched ("" for none); the lobby is `lobby.url`.
    std::string watchRoom;

    bool Watching() const { return !watchRoom.empty(); }
    bool Online() const { return link != Link::None; }
    bool AnyComputer() const { return control[0] == Control::Computer || control[1] == Control::Computer; }
};

// The data's demo recording, played by --demo.
constexpr const char *kDemoFile = "DEMO.KEYS";

// Refuses, with a one-line reason, the combinations of options that make no match that can be
// played (two key sources, host and join, the computer or a recording online, ...). The option
// parser calls it, so a bad combination is a bad command line.
bool CheckMatchOptions(const Options &options, std::string &error);

// The match the options ask for. `demoRecorded` tells whether the data folder holds the demo
// recording (without it, and with --cpu both, the demo is the computer against itself); `clockSeed`
// is the seed when none is given on a screen (headless runs use 1). False with a one-line reason
// when the options ask for a match that cannot be played: the program then exits with 2.
bool MatchFromOptions(
    const Options &options, bool demoRecorded, uint64_t clockSeed, MatchSetup &setup, std::string &error);

// A training session: fighter 1 at the keys against the dummy `settings` describe; `seed` for the
// computer dummy. The front end's menu starts training with this, as --training does.
MatchSetup TrainingMatch(const TrainingSettings &settings, uint64_t seed);

// "keys", "computer", "recording" or "network", for messages and tests.
const char *ControlName(Control control);

} // namespace tarn
