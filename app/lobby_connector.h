// lobby_connector.h -- an online match whose two machines meet through the lobby: a room opened,
// joined by its code or found by quick match, then a path between them found by ICE (direct, or
// through the relay) and the room's secret proven over it, in steps a screen can show
#pragma once

#include "app/match_setup.h"
#include "net/connect_progress.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarn {

class LobbyConnection;

class LobbyConnector {
public:
    LobbyConnector();
    ~LobbyConnector();
    LobbyConnector(const LobbyConnector &) = delete;
    LobbyConnector &operator=(const LobbyConnector &) = delete;

    // Reaches the lobby `setup.lobby` names and opens the room, takes the seat of the room whose
    // code was given, or asks for a quick match: each a call of a few seconds at most. False with
    // a one-line reason; FailureStatus() then says how the program ends.
    bool Start(const MatchSetup &setup, std::string &error);
    // One step of at most `ms`: this machine's addresses gathered, swapped with the other
    // player's through the lobby (the host waits in its room for the joiner), the path tried and
    // the room's secret proven over it. Done once `Met()` carries the match.
    ConnectProgress Step(uint32_t ms, std::string &error);
    // 2 without a lobby or with a relay but no credentials, 3 when the lobby, the path or the other
    // player failed, 4 when the lobby or the other side spoke what this game does not understand or
    // the other side did not know the room's secret.
    int FailureStatus() const { return status; }

    bool Hosting() const { return hosting; }
    // The code of the room this side opened, as the player gives it ("" otherwise).
    const std::string &RoomCode() const { return roomCode; }
    // Once the two have met: the public part of the room they met in.
    std::string RoomName() const;
    // What the wait is for now, in the menus' capitals.
    const char *PhaseText() const;
    // While the host waits in its room: the seconds left (0 otherwise).
    uint32_t WaitSecondsLeft() const;
    // The connection to the other machine once the meeting is Done (null before).
    LobbyConnection *Met() const;
    // Ends the meeting: the room is left and the other machine told.
    void Cancel();

private:
    // The lobby's client, the connection being made and where it stands (a build without the
    // lobby's client has none of them).
    struct State;
    enum class Phase { Gathering, Swapping, FindingPath, Proving, Done };
    ConnectProgress Fail(int exitStatus);
    ConnectProgress Swap(uint32_t ms, std::string &error);

    std::unique_ptr<State> state;
    bool hosting = false;
    std::string roomCode;
    int status = 0;
};

// The lobby and the relay from the settings, and the relay's user and password from the
// environment or the settings, fill in what the command line left out.
struct Settings;
void ApplyLobbySettings(const Settings &settings, MatchSetup &setup);

} // namespace tarn
