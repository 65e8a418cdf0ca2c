// lobby_match.cpp -- meeting the other machine through the lobby before the direct connection
#include "app/lobby_match.h"

#include "app/exit_codes.h"
#include "net/host_address.h"
#if TARN_WITH_LOBBY
#include "net/lobby/lobby_client.h"
#endif

#include <cstdio>
#include <random>

namespace tarn {

namespace {

#if TARN_WITH_LOBBY
// As long as a host waits for a direct opponent.
constexpr uint32_t kRoomWaitMs = 120000;

int StatusOf(LobbyFailure failure) { return failure == LobbyFailure::Refused ? kExitRefused : kExitNetwork; }

// Room codes must not be guessable by whoever reads the lobby: they come from the system's
// randomness, never from the match's seed (which only drives the fight and stays repeatable).
uint64_t FreshRandom()
{
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}
#endif

} // namespace

bool MeetThroughLobby(MatchSetup &setup, const std::string &settingsLobby, std::string &error, int &status)
{
    if (setup.lobby.role == LobbyRole::None)
        return true;
    const std::string url = setup.lobby.url.empty() ? settingsLobby : setup.lobby.url;
    if (url.empty()) {
        status = kExitBadCommandLine;
        error = "online play through a lobby needs one: give --lobby nats://HOST:PORT, or 'lobby = ...' in the "
                "settings";
        return false;
    }
#if TARN_WITH_LOBBY
    LobbyClient lobby;
    const uint16_t port = setup.port ? setup.port : kDefaultPort;
    auto fail = [&] {
        status = StatusOf(lobby.Failure());
        return false;
    };
    if (!lobby.Connect(url, error))
        return fail();
    // Until a transport finds its own way through routers, the joiner is sent where the lobby sees
    // the host from, or where --host said it listens.
    const std::string advertised = setup.hostAddress.empty() ? lobby.LocalAddress() : setup.hostAddress;
    bool hosting = setup.lobby.role == LobbyRole::CreateRoom;
    std::string host;
    uint16_t hostPort = 0;
    if (setup.lobby.role == LobbyRole::CreateRoom) {
        RoomCode code;
        if (!lobby.OpenRoom(setup.lobby.publicRoom, FreshRandom(), code, error))
            return fail();
        std::fprintf(
            stderr, "tarnholme: room %s is open; give the code to the other player\n", FormatRoomCode(code).c_str());
    } else if (setup.lobby.role == LobbyRole::JoinRoom) {
        RoomCode code;
        if (!ParseRoomCode(setup.lobby.room, code, error)) {
            status = kExitBadCommandLine;
            return false;
        }
        if (!lobby.JoinRoom(code.publicPart, host, hostPort, error))
            return fail();
    } else {
        if (!lobby.QuickMatch(FreshRandom(), hosting, host, hostPort, error))
            return fail();
        if (hosting)
            std::fprintf(stderr, "tarnholme: waiting in the lobby for a quick match\n");
    }
    if (hosting && !lobby.WaitForJoiner(advertised, port, kRoomWaitMs, error))
        return fail();

    setup.link = hosting ? Link::Host : Link::Join;
    if (!hosting)
        setup.joinAddress = host + ":" + std::to_string(hostPort);
    setup.control[0] = hosting ? Control::Keys : Control::Network;
    setup.control[1] = hosting ? Control::Network : Control::Keys;
    return true;
#else
    status = kExitLocalError;
    error = "this build has no lobby";
    return false;
#endif
}

} // namespace tarn
