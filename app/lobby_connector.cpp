// lobby_connector.cpp -- meeting the other machine through the lobby, the path found by ICE and
// the room's secret proven over it, a step at a time
#include "app/lobby_connector.h"

#include "app/exit_codes.h"
#include "app/settings.h"
#if TARN_WITH_LOBBY
#include "app/lobby_connection.h"
#include "net/host_address.h"
#include "net/ice/ice_description.h"
#include "net/ice/ice_link.h"
#include "net/lobby/lobby_client.h"
#include "net/secure_link.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>

namespace tarn {

namespace {

std::string FirstOf(std::initializer_list<std::string> values)
{
    for (const std::string &value : values)
        if (!value.empty())
            return value;
    return {};
}

std::string Environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

} // namespace

void ApplyLobbySettings(const Settings &settings, MatchSetup &setup)
{
    LobbyMeeting &lobby = setup.lobby;
    lobby.url = FirstOf({ lobby.url, settings.lobby });
    lobby.turn = FirstOf({ lobby.turn, settings.turn });
    lobby.stun = FirstOf({ lobby.stun, settings.stun });
    lobby.turnUser = FirstOf({ lobby.turnUser, Environment("TARN_TURN_USER"), settings.turnUser });
    lobby.turnPassword = FirstOf({ Environment("TARN_TURN_PASSWORD"), settings.turnPassword });
}

#if TARN_WITH_LOBBY
struct LobbyConnector::State {
    LobbyClient lobby;
    std::unique_ptr<LobbyConnection> connection;
    IceServers servers;
    SecureLink *link = nullptr;
    Phase phase = Phase::Gathering;
    std::string secret; // the letters of the code that never reach the lobby
    std::string description; // this side's addresses, as the lobby carries them
};

namespace {

// As long as a host waits for a joiner in its room.
constexpr uint32_t kRoomWaitMs = 120000;
// ICE tries every pair of addresses, direct ones first, then through the relay.
constexpr uint32_t kPathWaitMs = 15000;
constexpr uint32_t kProofWaitMs = 6000;

int StatusOf(LobbyFailure failure) { return failure == LobbyFailure::Refused ? kExitRefused : kExitNetwork; }

int StatusOf(ConnectFailure failure)
{
    return failure == ConnectFailure::Refused ? kExitRefused
        : failure == ConnectFailure::Local    ? kExitLocalError
                                              : kExitNetwork;
}

// Room codes must not be guessable by whoever reads the lobby: they come from the system's
// randomness, never from the match's seed (which only drives the fight and stays repeatable).
uint64_t FreshRandom()
{
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

// The STUN server and the relay with its user and password. A relay without both would only be
// refused later, so it is refused here. The relay's answer tells this machine its outside address
// as a STUN server would, so none is asked for beside it unless given.
bool ServersOf(const LobbyMeeting &lobby, IceServers &servers, std::string &error)
{
    const std::string &stun = lobby.stun;
    if (!lobby.turn.empty()) {
        if (!ParseServerAddress(lobby.turn, "--turn", kStunPort, servers.turnHost, servers.turnPort, error))
            return false;
        servers.turnUser = lobby.turnUser;
        servers.turnPassword = lobby.turnPassword;
        if (servers.turnUser.empty() || servers.turnPassword.empty()) {
            error = "the relay at " + lobby.turn
                + " needs a user and a password: give --turn-user or TARN_TURN_USER, and TARN_TURN_PASSWORD, or "
                  "'turn.user' and 'turn.password' in the settings";
            return false;
        }
    }
    return stun.empty() || ParseServerAddress(stun, "--stun", kStunPort, servers.stunHost, servers.stunPort, error);
}

} // namespace

LobbyConnector::LobbyConnector() = default;
LobbyConnector::~LobbyConnector() = default;

ConnectProgress LobbyConnector::Fail(int exitStatus)
{
    status = exitStatus;
    return ConnectProgress::Failed;
}

bool LobbyConnector::Start(const MatchSetup &setup, std::string &error)
{
    if (setup.lobby.url.empty()) {
        status = kExitBadCommandLine;
        error = "online play through a lobby needs one: give --lobby nats://HOST:PORT, or 'lobby = ...' in the "
                "settings";
        return false;
    }
    state = std::make_unique<State>();
    if (!ServersOf(setup.lobby, state->servers, error)) {
        status = kExitBadCommandLine;
        return false;
    }
    if (!state->lobby.Connect(setup.lobby.url, error)) {
        status = StatusOf(state->lobby.Failure());
        return false;
    }
    // The secret letters of the code: the host's own, or those the joiner was given. A quick match
    // pairs strangers, who share none: its link is still authenticated, against anyone who was not
    // in the lobby's meeting.
    bool started = false;
    if (setup.lobby.role == LobbyRole::CreateRoom) {
        tarn::RoomCode code;
        started = state->lobby.OpenRoom(setup.lobby.publicRoom, FreshRandom(), code, error);
        hosting = true;
        state->secret = code.secretPart;
        roomCode = FormatRoomCode(code);
        if (started)
            std::fprintf(stderr, "tarnholme: room %s is open; give the code to the other player\n", roomCode.c_str());
    } else if (setup.lobby.role == LobbyRole::JoinRoom) {
        tarn::RoomCode code;
        if (!ParseRoomCode(setup.lobby.room, code, error)) {
            status = kExitBadCommandLine;
            return false;
        }
        state->secret = code.secretPart;
        started = state->lobby.TakeSeat(code.publicPart, error);
    } else {
        started = state->lobby.QuickMatch(FreshRandom(), hosting, error);
        if (started && hosting)
            std::fprintf(stderr, "tarnholme: waiting in the lobby for a quick match\n");
    }
    if (!started) {
        status = StatusOf(state->lobby.Failure());
        return false;
    }
    state->connection = std::make_unique<LobbyConnection>();
    if (!state->connection->Ice().Start(hosting, state->servers, error)) {
        status = StatusOf(state->connection->Ice().Failure());
        return false;
    }
    return true;
}

ConnectProgress LobbyConnector::Step(uint32_t ms, std::string &error)
{
    if (!state || !state->connection)
        return ConnectProgress::Failed;
    LobbyConnection &connection = *state->connection;
    IceLink &ice = connection.Ice();
    switch (state->phase) {
    case Phase::Gathering:
        if (const ConnectProgress gathered = ice.AwaitGathering(ms, error); gathered != ConnectProgress::Done)
            return gathered == ConnectProgress::Failed ? Fail(StatusOf(ice.Failure())) : gathered;
        state->description = FormatIceDescription(ice.LocalDescription());
        state->phase = Phase::Swapping;
        return ConnectProgress::Waiting;
    case Phase::Swapping:
        return Swap(ms, error);
    case Phase::FindingPath:
        if (const ConnectProgress found = ice.AwaitConnection(kPathWaitMs, ms, error); found != ConnectProgress::Done)
            return found == ConnectProgress::Failed ? Fail(StatusOf(ice.Failure())) : found;
        state->link = &connection.Secure(hosting, state->secret, state->lobby.Meeting());
        state->phase = Phase::Proving;
        return ConnectProgress::Waiting;
    case Phase::Proving:
        if (const ConnectProgress proven = state->link->AwaitProof(kProofWaitMs, ms, error);
            proven != ConnectProgress::Done)
            return proven == ConnectProgress::Failed ? Fail(StatusOf(state->link->Failure())) : proven;
        // The two have met: the room is left to expire, and the lobby is not needed for the match.
        state->lobby.Close();
        std::fprintf(stderr, "tarnholme: the match runs %s\n", connection.PathAndPing().c_str());
        state->phase = Phase::Done;
        return ConnectProgress::Done;
    case Phase::Done:
        return ConnectProgress::Done;
    }
    return ConnectProgress::Failed;
}

ConnectProgress LobbyConnector::Swap(uint32_t ms, std::string &error)
{
    std::string theirText;
    if (hosting) {
        const ConnectProgress asked = state->lobby.AwaitJoiner(state->description, kRoomWaitMs, ms, theirText, error);
        if (asked != ConnectProgress::Done)
            return asked == ConnectProgress::Failed ? Fail(StatusOf(state->lobby.Failure())) : asked;
    } else if (!state->lobby.AskHost(state->description, theirText, error)) {
        return Fail(StatusOf(state->lobby.Failure()));
    }
    IceDescription theirs;
    if (!ParseIceDescription(theirText, theirs, error)) {
        error = "the other player's addresses cannot be read: " + error;
        return Fail(kExitRefused);
    }
    if (!state->connection->Ice().SetRemoteDescription(theirs, error))
        return Fail(StatusOf(state->connection->Ice().Failure()));
    state->phase = Phase::FindingPath;
    return ConnectProgress::Waiting;
}

const char *LobbyConnector::PhaseText() const
{
    switch (state ? state->phase : Phase::Gathering) {
    case Phase::Gathering:
        return "LOOKING FOR THIS MACHINE'S ADDRESSES";
    case Phase::Swapping:
        return hosting ? "WAITING FOR THE OTHER PLAYER" : "ASKING THE HOST IN";
    case Phase::FindingPath:
        return "FINDING A WAY THROUGH THE ROUTERS";
    case Phase::Proving:
    case Phase::Done:
        return "GREETING THE OTHER MACHINE";
    }
    return "";
}

uint32_t LobbyConnector::WaitSecondsLeft() const
{
    return state && state->phase == Phase::Swapping && hosting ? (state->lobby.JoinerWaitLeftMs() + 999) / 1000 : 0;
}

LobbyConnection *LobbyConnector::Met() const
{
    return state && state->phase == Phase::Done ? state->connection.get() : nullptr;
}

// The meeting is named by the room and the seat holder's letters: the room is its first word.
std::string LobbyConnector::RoomName() const
{
    if (!state)
        return "";
    const std::string &meeting = state->lobby.Meeting();
    return meeting.substr(0, meeting.find(' '));
}

void LobbyConnector::Cancel()
{
    if (!state)
        return;
    if (state->connection)
        state->connection->Close(200);
    state->lobby.Close();
}
#else
// A build without the lobby's client (the browser's) says so.
struct LobbyConnector::State { };

LobbyConnector::LobbyConnector() = default;
LobbyConnector::~LobbyConnector() = default;

bool LobbyConnector::Start(const MatchSetup &, std::string &error)
{
    status = kExitLocalError;
    error = "this build has no lobby";
    return false;
}

ConnectProgress LobbyConnector::Step(uint32_t, std::string &) { return ConnectProgress::Failed; }
const char *LobbyConnector::PhaseText() const { return ""; }
LobbyConnection *LobbyConnector::Met() const { return nullptr; }
std::string LobbyConnector::RoomName() const { return ""; }
uint32_t LobbyConnector::WaitSecondsLeft() const { return 0; }
void LobbyConnector::Cancel() { }
#endif

} // namespace tarn
