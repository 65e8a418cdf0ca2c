// match_setup.cpp -- the match the command line asks for, and the combinations refused
#include "app/match_setup.h"

namespace tarn {

bool CheckMatchOptions(const Options &options, std::string &error)
{
    const int keySources = !options.keysFile.empty() + !options.replayFile.empty() + options.demo;
    // Each refusal: the combination, and the line that says why.
    const std::pair<bool, const char *> refusals[] = {
        { keySources > 1, "only one of --keys, --replay and --demo can be given" },
        { options.host && !options.join.empty(), "--host and --join cannot be given together" },
        { options.createRoom + !options.room.empty() + options.quickMatch > 1,
            "only one of --create-room, --room and --quick-match can be given" },
        // Through the lobby the two machines find their own way to each other.
        { options.ThroughLobby() && !options.join.empty(),
            "--join connects directly: it cannot be given with --create-room, --room or --quick-match" },
        { options.ThroughLobby() && options.host,
            "--host listens for a direct connection: it cannot be given with --create-room, --room or --quick-match" },
        // Only the lobby's connection measures the round trip before the match.
        { options.inputDelayAuto && !options.ThroughLobby(),
            "--input-delay auto needs --create-room, --room or --quick-match: give a number of frames with --host "
            "or --join" },
        { (!options.turn.empty() || !options.stun.empty() || !options.turnUser.empty()) && !options.ThroughLobby(),
            "--turn, --stun and --turn-user need --create-room, --room or --quick-match" },
        { !options.lobby.empty() && !options.ThroughLobby() && options.watch.empty(),
            "--lobby needs --create-room, --room, --quick-match or --watch" },
        { options.menu && !options.watch.empty(), "--menu chooses the match itself: --watch cannot be given with it" },
        // A viewer only reads: the match, its rules and its keys are the players'.
        { !options.watch.empty()
                && (options.Online() || !options.keysFile.empty() || !options.replayFile.empty() || options.demo
                    || options.AnyComputer() || options.seedGiven || options.rounds != 0 || options.training),
            "--watch plays the players' match as they play it: it cannot be given with --host, --join, "
            "--create-room, --room, --quick-match, --keys, --replay, --demo, --cpu, --seed, --rounds or --training" },
        { options.Online() && (!options.replayFile.empty() || options.demo),
            "online play cannot replay a recording or the demo" },
        // A recording holds its match's settings and the computer's keys; it plays back as recorded.
        { !options.replayFile.empty() && (options.AnyComputer() || options.seedGiven || options.rounds != 0),
            "--replay plays the recorded match; --cpu, --seed and --rounds cannot be given with it" },
        // Each machine of an online match runs the same rules from both players' keys; a computer on
        // one of them would be a third player the other cannot see.
        { options.Online() && options.AnyComputer(),
            "the computer cannot play online: --cpu cannot be given with "
            "--host or --join" },
    };
    // Training is one person against a dummy on this machine, without rounds or a clock.
    const bool trainingOnly = options.dummy.has_value() || options.noRefill;
    const std::pair<bool, const char *> trainingRefusals[] = {
        { trainingOnly && !options.training, "--dummy and --no-refill need --training" },
        { options.training && options.Online(),
            "training cannot be played online: --training cannot be given with "
            "--host or --join" },
        { options.training && (options.AnyComputer() || options.rounds != 0 || options.demo),
            "training has a dummy of its own: --cpu, --rounds and --demo cannot be given with --training "
            "(use --dummy cpu)" },
        { options.training && !options.replayFile.empty(),
            "--replay plays the recorded session as it was: --training cannot be given with it" },
        // A headless run ends on its own; training does not.
        { options.training && options.headless && options.frames == 0,
            "training has no end: with --headless, --training needs --frames" },
    };
    for (const auto &[refused, why] : trainingRefusals) {
        if (refused) {
            error = why;
            return false;
        }
    }
    // The menus choose who plays and how; a seed and a recording still apply to what they start.
    if (options.menu
        && (options.AnyComputer() || options.rounds != 0 || options.Online() || !options.replayFile.empty()
            || options.demo || options.training)) {
        error = "--menu chooses the match itself: --cpu, --rounds, --host, --join, --replay, --demo and --training "
                "cannot be given with it";
        return false;
    }
    for (const auto &[refused, why] : refusals) {
        if (refused) {
            error = why;
            return false;
        }
    }
    return true;
}

namespace {

// The rules the options ask for: rounds when the computer plays, when more than one round is
// asked for, and in attract mode (the computer against itself); otherwise the classic match.
// Online, --rounds N plays rounds (one round too, with its clock); without it, the classic match.
MatchRules RulesFor(const Options &options, const MatchSetup &setup, bool attract)
{
    MatchRules rules;
    const bool anyComputer = setup.AnyComputer();
    rules.rounded = anyComputer || options.rounds > 1 || (options.Online() && options.rounds != 0);
    rules.rounds = options.rounds != 0 ? options.rounds : anyComputer ? 3 : 1;
    for (int f = 0; f < 2; ++f)
        rules.computer[f] = setup.control[f] == Control::Computer;
    rules.attract = attract;
    rules.singleMatch = attract && options.headless;
    return rules;
}

} // namespace

bool MatchFromOptions(
    const Options &options, bool demoRecorded, uint64_t clockSeed, MatchSetup &setup, std::string &error)
{
    if (!CheckMatchOptions(options, error))
        return false;
    setup = MatchSetup {};
    setup.headless = options.headless;
    // The demo is the computer against itself when asked for, or when there is no recording.
    const bool attract = options.demo && ((options.computer[0] && options.computer[1]) || !demoRecorded);
    setup.demo = options.demo && !attract;
    setup.replayFile = options.replayFile;
    setup.recordFile = options.recordFile;
    setup.watchRoom = options.watch;
    if (!options.watch.empty()) {
        setup.lobby.url = options.lobby;
        setup.realTime = options.realTime;
    }
    const bool recorded = setup.demo || !setup.replayFile.empty();
    if (options.Online()) {
        // Through the lobby the host is whoever opens the room; a quick match decides it there.
        setup.link = options.host || options.createRoom ? Link::Host : Link::Join;
        setup.lobby.url = options.lobby;
        setup.lobby.role = options.createRoom ? LobbyRole::CreateRoom
            : !options.room.empty()           ? LobbyRole::JoinRoom
            : options.quickMatch              ? LobbyRole::QuickMatch
                                              : LobbyRole::None;
        setup.lobby.publicRoom = options.publicRoom;
        setup.lobby.room = options.room;
        setup.hostAddress = options.hostAddress;
        setup.port = options.hostPort;
        setup.joinAddress = options.join;
        setup.inputDelay = options.inputDelay;
        setup.inputDelayAuto = options.inputDelayAuto || (!options.inputDelayGiven && options.ThroughLobby());
        setup.lobby.turn = options.turn;
        setup.lobby.stun = options.stun;
        setup.lobby.turnUser = options.turnUser;
        setup.realTime = options.realTime;
    }
    for (int f = 0; f < 2; ++f) {
        const bool local = !options.Online() || (f == 0) == (setup.link == Link::Host);
        setup.control[f] = options.computer[f] || attract ? Control::Computer
            : !local                                      ? Control::Network
            : recorded                                    ? Control::Recording
                                                          : Control::Keys;
        setup.level[f] = options.level[f];
    }
    setup.seed = options.seedGiven ? options.seed : options.headless ? 1 : clockSeed;
    setup.rules = RulesFor(options, setup, attract);
    if (options.training) {
        TrainingSettings settings;
        if (options.dummy)
            DummyActionFromName(options.dummy->c_str(), settings.dummy);
        settings.refill = !options.noRefill;
        settings.level = options.level[1];
        const MatchSetup training = TrainingMatch(settings, setup.seed);
        setup.rules = training.rules;
        setup.level[1] = settings.level;
    }
    return true;
}

MatchSetup TrainingMatch(const TrainingSettings &settings, uint64_t seed)
{
    MatchSetup setup;
    setup.seed = seed;
    setup.level[1] = settings.level;
    setup.rules.training = true;
    setup.rules.trainingSettings = settings;
    setup.rules.trainingSeed = seed;
    return setup;
}

const char *ControlName(Control control)
{
    switch (control) {
    case Control::Keys:
        return "keys";
    case Control::Computer:
        return "computer";
    case Control::Recording:
        return "recording";
    case Control::Network:
        return "network";
    }
    return "?";
}

} // namespace tarn
