// match_assembly.cpp -- turning a match set-up into the shell's key routing, rules and driver
#include "app/match_assembly.h"

#include "app/exit_codes.h"
#include "net/data_checksum.h"
#include "net/host_address.h"
#include "net/input_delay.h"
#if TARN_WITH_ONLINE
#include "net/enet_transport.h"
#endif
#include "app/lobby_connector.h"
#include "app/watch_source.h"
#if TARN_WITH_LOBBY
#include "app/lobby_connection.h"
#include "net/watch/match_broadcaster.h"
#include "net/watch/watch_keys.h"
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace tarn {

namespace {

#if TARN_WITH_ONLINE
// The intro of an online match lasts this many frames on both machines (the local game waits for
// the music instead, whose timing two machines need not share).
constexpr uint32_t kOnlineStartFrame = 90;
// A host listens for an opponent for up to 120000 ms (two minutes). kConnectWaitMs limits both a
// joiner's attempt to connect and the whole greeting exchange in StepOnline.
constexpr uint32_t kHostWaitMs = 120000;
constexpr uint32_t kConnectWaitMs = 10000;
#endif
// A connection made without a screen to show is waited for in steps of this length.
constexpr uint32_t kStepMs = 50;
// How long a viewer waits for the match's head once the lobby has found the match.
constexpr uint32_t kHeadWaitMs = 10000;
#if TARN_WITH_LOBBY
// After the match, how long the lobby may take to store its last batch for the viewers.
constexpr uint32_t kLastBatchWaitMs = 2000;
// What the two players' agreed key is stretched into for the match's id and signing key.
constexpr const char *kWatchSecretLabel = "tarnholme watch key";
#endif

} // namespace

// The constructor and destructor are defined here rather than in the header. The header only
// forward-declares the types held by unique_ptr, and destroying a unique_ptr needs the complete
// type.
MatchAssembly::MatchAssembly() = default;
MatchAssembly::~MatchAssembly() = default;

// The checks run in a fixed order: an online recording, then watching, then online play. A plain
// key replay or an offline match returns true with no driver, which leaves the keys to RouteKeys.
bool MatchAssembly::ConnectOnline(const MatchSetup &setup, Shell &shell, const std::string &dataDir, std::string &error)
{
    // Only a file that IsMatchRecord accepts becomes an online replay driver. Any other replay
    // file falls through and is loaded later by RouteKeys as a key replay.
    if (!setup.replayFile.empty() && IsMatchRecord(setup.replayFile)) {
        MatchRecord record;
        if (!LoadMatchRecord(setup.replayFile, record, error))
            return false;
        shell.rules = RulesOf(record);
        // The driver points into the optional member, so it stays valid for as long as this
        // MatchAssembly lives.
        shell.driver = &onlineReplay.emplace(std::move(record));
        return true;
    }
    if (setup.Watching())
        return ConnectWatch(setup, shell, dataDir, error);
    if (!setup.Online())
        return true;
    if (!StartOnline(setup, dataDir, error))
        return false;
    // The connection is blocking here: each StepOnline call waits at most kStepMs. The loop ends
    // on any result other than Waiting. BeginOnline runs only when the result is Done.
    ConnectProgress progress = ConnectProgress::Waiting;
    while (progress == ConnectProgress::Waiting)
        progress = StepOnline(kStepMs, error);
    return progress == ConnectProgress::Done && BeginOnline(setup, shell, error);
}

// watchFailureStatus is set before each stage that can fail, so ConnectFailureStatus can tell
// which stage stopped the watch. The stages are: the source's own status, the network while
// waiting for the head, a refusal on mismatched version or data, and a local error after that.
bool MatchAssembly::ConnectWatch(const MatchSetup &setup, Shell &shell, const std::string &dataDir, std::string &error)
{
    watchSource = std::make_unique<WatchSource>();
    if (!watchSource->Start(setup, error)) {
        watchFailureStatus = watchSource->FailureStatus();
        return false;
    }
    watched.emplace(watchSource->Check());
    if (!AwaitHead(error)) {
        watchFailureStatus = kExitNetwork;
        return false;
    }
    // A match plays the same only with the same rules and data.
    const WatchHead &head = watched->Head();
    // From here until the checks pass, a failure is a refusal between the two games, not a network
    // fault.
    watchFailureStatus = kExitRefused;
    if (head.version != TARN_VERSION) {
        error = "the match is played with tarnholme " + head.version + " and this is " + TARN_VERSION
            + ": watching needs the same version";
        return false;
    }
    if (head.dataChecksum != DataChecksum(dataDir)) {
        error = "the match is played with other data files than these: watching needs the same game data";
        return false;
    }
    // Once version and data match, the only failure left is the recording file, which is local.
    watchFailureStatus = kExitLocalError;
    shell.rules = watched->Rules();
    // The last argument is the same headless-and-real-time flag that BeginOnline gives
    // OnlineMatch.
    viewing.emplace(
        watchSource->Inbox(), *watched, !setup.headless || setup.realTime, setup.headless && setup.realTime);
    if (!setup.recordFile.empty() && !viewing->Record(setup.recordFile, error))
        return false;
    std::fprintf(stderr, "tarnholme: watching the match of room %s%s\n", setup.watchRoom.c_str(),
        head.rounds ? (", best of " + std::to_string(head.rounds) + " rounds").c_str() : "");
    shell.driver = &*viewing;
    return true;
}

// Queued messages are taken one after another without waiting. Only when the inbox is empty does
// the loop check whether the source ended, check the deadline, and then sleep kStepMs. With
// kHeadWaitMs at 10000, the timeout message reads "within 10 s".
bool MatchAssembly::AwaitHead(std::string &error)
{
    WatchInbox &inbox = watchSource->Inbox();
    // One buffer of kWatchMessageMax bytes is reused for every message. Take reports each
    // message's length in `size`.
    std::vector<uint8_t> message(kWatchMessageMax);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHeadWaitMs);
    while (!watched->HasHead()) {
        size_t size = 0;
        if (inbox.Take(message.data(), size)) {
            if (!watched->Take(message.data(), size, error))
                return false;
            continue;
        }
        // An ending with no reason gets a default message, so `error` is never left empty on this
        // path.
        if (std::string reason; inbox.Ended(reason)) {
            error = reason.empty() ? "the lobby sent nothing of the match" : reason;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error = "the lobby did not send the match's head within " + std::to_string(kHeadWaitMs / 1000) + " s";
            return false;
        }
        inbox.Wait(kStepMs);
    }
    return true;
}

#if TARN_WITH_ONLINE
// `connecting` is reset first, so a second attempt starts with no stale greeting or flags.
// snprintf cuts the version to the field's size and always ends it with a terminator.
bool MatchAssembly::StartOnline(const MatchSetup &setup, const std::string &dataDir, std::string &error)
{
    connecting = Connecting {};
    connecting.hosting = setup.link == Link::Host;
    std::snprintf(connecting.mine.version, sizeof connecting.mine.version, "%s", TARN_VERSION);
    connecting.mine.dataChecksum = DataChecksum(dataDir);
    connecting.mine.startFrame = kOnlineStartFrame;
    // A rounds value of 0 in the hello means the match is not played in rounds. BeginOnline reads
    // it back the same way.
    connecting.mine.rounds = static_cast<uint8_t>(setup.rules.rounded ? setup.rules.rounds : 0);
    // A lobby match creates no direct transport. Link later speaks through the connection the
    // lobby meeting makes.
    if (setup.lobby.role != LobbyRole::None) {
        connector = std::make_unique<LobbyConnector>();
        return connector->Start(setup, error);
    }
    transport = std::make_shared<EnetTransport>();
    if (connecting.hosting) {
        // A port of 0 in the set-up means kDefaultPort.
        const uint16_t port = setup.port ? setup.port : kDefaultPort;
        std::fprintf(stderr, "tarnholme: waiting for an opponent on UDP port %u\n", port);
        return transport->Listen(port, setup.hostAddress, kHostWaitMs, error);
    }
    std::string host;
    uint16_t port = 0;
    return ParseHostAndPort(setup.joinAddress, host, port, error)
        && transport->StartJoin(host, port, kConnectWaitMs, error);
}

// There are three phases, in order: the lobby meeting, the arrival of the direct peer, and the
// greeting. Setting `greeting` after either of the first two phases sends later calls straight to
// the greeting. On the lobby path this also skips AwaitPeer on the transport, which was never
// created.
ConnectProgress MatchAssembly::StepOnline(uint32_t ms, std::string &error)
{
    // Neither a transport nor a connector exists when StartOnline was not called or failed before
    // making one.
    if (!transport && !connector)
        return ConnectProgress::Failed;
    // MetInLobby becomes non-null once the meeting is made, so connector->Step is not called again
    // after that.
    if (connector && !MetInLobby()) {
        const ConnectProgress met = connector->Step(ms, error);
        if (met != ConnectProgress::Done)
            return met;
        // Whoever opened the room, or waited for a quick match, hosts.
        connecting.hosting = connector->Hosting();
        connecting.greeting = true;
        // The time this call was given has already been spent, so the next phase only polls.
        ms = 0;
    }
    if (!connecting.greeting) {
        const ConnectProgress peer = transport->AwaitPeer(ms, error);
        if (peer != ConnectProgress::Done)
            return peer;
        connecting.greeting = true;
        ms = 0;
    }
    const ConnectProgress greeted
        = connecting.exchange.Await(Link(), connecting.mine, connecting.theirs, kConnectWaitMs, ms, error);
    if (greeted == ConnectProgress::Failed)
        CancelOnline();
    return greeted;
}

// The host's hello decides the rounds and the start frame. The host plays fighter 0 and the joiner
// fighter 1.
bool MatchAssembly::BeginOnline(const MatchSetup &setup, Shell &shell, std::string &error)
{
    // The host's start frame and rules hold for both machines.
    const HelloMessage &agreed = connecting.hosting ? connecting.mine : connecting.theirs;
    // MatchRules starts from its defaults, so nothing of the local set-up's rules carries over
    // except what the hello holds. For example, a hello with rounds 0 gives rounded false with
    // rounds 1.
    shell.rules = MatchRules {};
    shell.rules.rounded = agreed.rounds != 0;
    shell.rules.rounds = agreed.rounds != 0 ? agreed.rounds : 1;
    SessionConfig config;
    config.localFighter = connecting.hosting ? 0 : 1;
    config.inputDelay = setup.inputDelay;
    config.startFrame = agreed.startFrame;
#if TARN_WITH_LOBBY
    LobbyConnection *lobbyConnection = MetInLobby();
    // The automatic input delay applies only to a lobby match, whose connection measures the round
    // trip. A direct connection keeps setup.inputDelay.
    if (setup.inputDelayAuto && lobbyConnection) {
        const uint32_t roundTrip = lobbyConnection->RoundTripMs();
        config.inputDelay = InputDelayForRoundTrip(roundTrip);
        std::fprintf(stderr, "tarnholme: input delay %u frame%s, for a ping of %u ms\n", config.inputDelay,
            config.inputDelay == 1 ? "" : "s", roundTrip);
    }
#endif
    online.emplace(Link(), config, shell.rules, setup.headless && setup.realTime);
#if TARN_WITH_LOBBY
    if (lobbyConnection)
        online->ShowPath(lobbyConnection->PathAndPing() + ", input delay " + std::to_string(config.inputDelay));
#endif
    if (!setup.recordFile.empty()
        && !online->Record(setup.recordFile, TARN_VERSION, connecting.mine.dataChecksum, error))
        return false;
    // Broadcast registers its frame callback on the online match, so it must run after `online`
    // exists.
    Broadcast(setup, config);
    std::fprintf(stderr, "tarnholme: connected; you are fighter %d%s\n", config.localFighter + 1,
        shell.rules.rounded ? (", best of " + std::to_string(shell.rules.rounds) + " rounds").c_str() : "");
    shell.driver = &*online;
    return true;
}

// Only a match met through the lobby is published. Both players derive the same 32 bytes from
// their connection under kWatchSecretLabel, and those bytes build the signer.
void MatchAssembly::Broadcast(const MatchSetup &setup, const SessionConfig &config)
{
#if TARN_WITH_LOBBY
    LobbyConnection *met = MetInLobby();
    if (!met)
        return;
    uint8_t agreed[32];
    met->ExportSecret(kWatchSecretLabel, agreed);
    WatchSigner signer;
    MakeWatchSigner(agreed, signer);
    WatchHead head;
    head.version = TARN_VERSION;
    head.dataChecksum = connecting.mine.dataChecksum;
    head.startFrame = config.startFrame;
    // The rounds use the same encoding as the hello: 0 when the match is not played in rounds.
    head.rounds = static_cast<uint8_t>(online->Rules().rounded ? online->Rules().rounds : 0);
    // Only for a list of matches to say when it began: the match itself never reads the clock.
    head.startedUnixMs = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    broadcaster = std::make_shared<MatchBroadcaster>();
    // The connector is non-null here, because MetInLobby returned a connection.
    broadcaster->Start(setup.lobby.url, connector->RoomName(), signer, head, connecting.hosting);
    // Only the host passes each confirmed frame's buttons to the broadcaster.
    if (connecting.hosting) {
        MatchBroadcaster *publish = broadcaster.get();
        online->OnConfirmed([publish](uint32_t frame, const uint8_t buttons[2]) { publish->Frame(frame, buttons); });
    }
#else
    (void)setup;
    (void)config;
#endif
}

// The lobby's connection is used once it is met. Otherwise the direct transport is dereferenced,
// so that path needs StartOnline to have made it.
Transport &MatchAssembly::Link() const
{
#if TARN_WITH_LOBBY
    if (LobbyConnection *met = MetInLobby())
        return met->Link();
#endif
    return *transport;
}

// An empty result lets Finish append the path figures without checking how the match connected.
std::string MatchAssembly::PathFigures() const
{
#if TARN_WITH_LOBBY
    if (const LobbyConnection *met = MetInLobby())
        return "; path " + met->PathAndPing() + ", " + std::to_string(met->Forged())
            + " forged or repeated packets dropped";
#endif
    return "";
}

// Milliseconds are rounded up to whole seconds. For example, 1500 ms becomes (1500+999)/1000 = 2,
// 1000 ms becomes 1, and 0 ms becomes 0. A lobby wait reports the connector's own count.
uint32_t MatchAssembly::WaitSecondsLeft() const
{
    if (connector)
        return connector->WaitSecondsLeft();
    return transport && !connecting.greeting ? (transport->PeerWaitLeftMs() + 999) / 1000 : 0;
}

// Giving up allows the disconnect 200 ms. Finish allows 1000 ms.
void MatchAssembly::CancelOnline()
{
    if (connector)
        connector->Cancel();
    if (transport)
        transport->Disconnect(200);
}
#else
// A build without a network transport (the browser's) still replays online recordings.
bool MatchAssembly::StartOnline(const MatchSetup &, const std::string &, std::string &error)
{
    error = "this build has no online play";
    return false;
}

// Every step reports Failed, so a screen waiting on the connection stops at once.
ConnectProgress MatchAssembly::StepOnline(uint32_t, std::string &) { return ConnectProgress::Failed; }

bool MatchAssembly::BeginOnline(const MatchSetup &, Shell &, std::string &error)
{
    error = "this build has no online play";
    return false;
}

uint32_t MatchAssembly::WaitSecondsLeft() const { return 0; }

void MatchAssembly::CancelOnline() { }
#endif

// The function works on a copy of the set-up, so a replay's recorded match can overwrite the
// rules, controls and seed without changing the caller's set-up.
bool MatchAssembly::RouteKeys(
    const MatchSetup &given, Shell &shell, Game &game, const std::string &dataDir, std::string &error)
{
    // Online play and online recordings drive the match themselves: the driver reads the keyboard
    // and writes its own recording.
    if (shell.driver)
        return true;
    MatchSetup setup = given;
    const std::string replayFile = setup.demo ? DataFilePath(dataDir, kDemoFile) : setup.replayFile;
    const bool replaying = !replayFile.empty(), recording = !setup.recordFile.empty();
    if (replaying && !replay.Load(replayFile, error))
        return false;
    if (replaying && replay.hasMatch)
        ApplyRecordedMatch(setup, replay.match);
    shell.rules = setup.rules;
    const RecordedMatch recorded = Recorded(setup);
    // The recording carries the recorded match only for a match in rounds or a training match.
    // Otherwise a null pointer is passed.
    const bool namesItsMatch = setup.rules.rounded || setup.rules.training;
    if (recording && !recorder.Create(setup.recordFile, error, namesItsMatch ? &recorded : nullptr))
        return false;
    for (int f = 0; f < 2; ++f) {
        computerSettings.plays[f] = setup.control[f] == Control::Computer;
        computerSettings.level[f] = setup.level[f];
    }
    computerSettings.seed = setup.seed;
    const bool playing = setup.AnyComputer(), attract = setup.rules.attract;
    // When no replay, recording, computer player or attract mode is involved, no wrapper is
    // installed and the shell reads the keyboard directly.
    if (!replaying && !recording && !playing && !attract)
        return true;
    // The wrapper stacks its sources in layers. The base is the attract wrapper, the demo, the
    // replay or the keyboard, checked in that order. The computer sits on top of the base. The
    // recorder sits outermost, so a recording also holds the computer's presses. Each call
    // emplaces the layers again around the keyboard it is given. The lambda keeps `this`, `shell`
    // and `game` by reference, so all three must outlive the wrapper.
    shell.keyWrapper = [this, &shell, &game, replaying, recording, playing, attract, demoPlays = setup.demo](
                           KeyInput &keyboard) -> KeyInput & {
        KeyInput *source = &keyboard;
        if (attract)
            source = &attractKeys.emplace(keyboard);
        else if (demoPlays)
            source = &demo.emplace(replay, keyboard);
        else if (replaying)
            source = &replay;
        if (playing) {
            // The computer presses its fighter's keys as the player's settings name them.
            computerSettings.keys = shell.fighterKeys;
            // The keys are copied from the shell on every call, so the computer follows the
            // fighter keys in effect at that call.
            source = &computer.emplace(*source, game.state, game.progress, computerSettings);
        }
        if (!recording)
            return *source;
        recorder.Attach(*source);
        return recorder;
    };
    return true;
}

// A replay plays the recorded match: its keys already hold the computer's presses, so the
// computer does not play again.
void MatchAssembly::ApplyRecordedMatch(MatchSetup &setup, const RecordedMatch &match) const
{
    // For training, the rules are rebuilt through TrainingMatch from the dummy action, the refill
    // and the second fighter's level. Both fighters replay from the recording.
    if (match.training) {
        // The recording holds the person's keys, the training keys among them; the dummy, the
        // computer dummy too, plays again from them and the seed.
        TrainingSettings settings;
        settings.dummy = static_cast<DummyAction>(match.dummy);
        settings.refill = match.refill;
        settings.level = match.level[1];
        setup.rules = TrainingMatch(settings, match.seed).rules;
        setup.control[0] = setup.control[1] = Control::Recording;
        setup.seed = match.seed;
        return;
    }
    // A recorded non-training match is always replayed in rounds. Of its attract matches, only a
    // headless one is treated as a single match.
    setup.rules.rounded = true;
    setup.rules.rounds = match.rounds;
    setup.rules.attract = match.attract;
    setup.rules.singleMatch = match.attract && setup.headless;
    for (int f = 0; f < 2; ++f) {
        setup.rules.computer[f] = match.computer[f];
        setup.control[f] = Control::Recording;
        setup.level[f] = match.level[f];
    }
    setup.seed = match.seed;
}

// This is the inverse of ApplyRecordedMatch. The dummy action is stored as int32_t and cast back
// to DummyAction when the match is replayed.
RecordedMatch MatchAssembly::Recorded(const MatchSetup &setup) const
{
    RecordedMatch match;
    match.rounds = setup.rules.rounds;
    match.attract = setup.rules.attract;
    for (int f = 0; f < 2; ++f) {
        match.computer[f] = setup.rules.computer[f];
        match.level[f] = setup.level[f];
    }
    match.seed = setup.seed;
    match.training = setup.rules.training;
    match.dummy = static_cast<int32_t>(setup.rules.trainingSettings.dummy);
    match.refill = setup.rules.trainingSettings.refill;
    return match;
}

// This returns null until the lobby meeting is made, and always null for a direct connection.
LobbyConnection *MatchAssembly::MetInLobby() const { return connector ? connector->Met() : nullptr; }

// The checks run by priority: a watch's own status first, then a lobby meeting that never
// completed. After that comes the greeting's failure, then the transport's. With only a connector
// and no failure recorded, the result counts as a network failure. For example, a greeting that
// reports Refused gives kExitRefused.
int MatchAssembly::ConnectFailureStatus() const
{
    if (watchSource)
        return watchFailureStatus;
    if (connector && !MetInLobby())
        return connector->FailureStatus();
#if TARN_WITH_ONLINE
    if (transport || connector) {
        const ConnectFailure why = connecting.exchange.Failure() != ConnectFailure::None ? connecting.exchange.Failure()
            : transport                                                                  ? transport->Failure()
                                                                                         : ConnectFailure::Network;
        return why == ConnectFailure::Network ? kExitNetwork
            : why == ConnectFailure::Refused  ? kExitRefused
                                              : kExitLocalError;
    }
#endif
    return kExitLocalError;
}

// A watched match that the shell ended normally, but with a message from the viewing, still counts
// as a network ending.
int MatchAssembly::MatchStatus(int shellStatus) const
{
    if (shellStatus == kExitOk && viewing && !viewing->Message().empty())
        return kExitNetwork;
    if (shellStatus != kExitOk || !online)
        return shellStatus;
    return EndedByNetwork(online->Ended()) ? kExitNetwork : kExitOk;
}

// The key recording is closed first. A watch stops its source before the viewing's recording is
// finished. An online match gives the broadcaster up to kLastBatchWaitMs for its last batch,
// closes the lobby connection and the transport with 1000 ms each, and then finishes its own
// recording.
bool MatchAssembly::Finish(std::string &error)
{
    if (!recorder.Finish(error))
        return false;
    if (viewing) {
        std::fprintf(stderr, "tarnholme: %s\n", viewing->Figures().c_str());
        watchSource->Stop();
        return viewing->Finish(error);
    }
    if (!online)
        return true;
#if TARN_WITH_ONLINE
    std::fprintf(stderr, "tarnholme: %s%s\n", online->Figures().c_str(), PathFigures().c_str());
#if TARN_WITH_LOBBY
    if (broadcaster) {
        broadcaster->Finish(online->EndLine(), kLastBatchWaitMs);
        if (const std::string trouble = broadcaster->Trouble(); !trouble.empty())
            std::fprintf(stderr, "tarnholme: %s\n", trouble.c_str());
    }
    if (LobbyConnection *met = MetInLobby())
        met->Close(1000);
#endif
    if (transport)
        transport->Disconnect(1000);
#else
    std::fprintf(stderr, "tarnholme: %s\n", online->Figures().c_str());
#endif
    return online->Finish(error);
}

} // namespace tarn
