// lobby_match.h -- an online match whose two machines meet through the lobby: a room opened,
// joined by its code or found by quick match, and the host's address handed to the joiner
#pragma once

#include "app/match_setup.h"

#include <string>

namespace tarn {

// Meets the other player in the lobby that `setup.lobby` names (or `settingsLobby`, the settings'
// lobby) and turns the set-up into a direct one: the host listens where --host said (or on the
// default port) and the joiner gets that address from the host. False with a one-line reason and
// the exit status to end with: 2 without a lobby, 3 when the lobby or the other player failed
// (unreachable, unknown or expired code, room full, host gone, nobody came), 4 when the lobby
// spoke what this game does not understand.
bool MeetThroughLobby(MatchSetup &setup, const std::string &settingsLobby, std::string &error, int &status);

} // namespace tarn
