// match_assembly.h -- a match set-up made real: the keys each fighter reads (keyboard, computer,
// recording), the recording written, and for online play the connection and its driver
#pragma once

#include "app/key_recording.h"
#include "app/match_setup.h"
#include "app/shell.h"
#include "game/computer_player.h"
#include "net/connect_progress.h"
#include "net/greeting.h"
#include "net/match_viewing.h"
#include "net/online_match.h"
#include "net/watch/watched_match.h"

#include <memory>
#include <optional>
#include <string>

namespace tarn {

class EnetTransport;
class LobbyConnection;
class LobbyConnector;
class MatchBroadcaster;
class WatchSource;

// What the match is built from; lives as long as the shell runs it.
class MatchAssembly {
public:
    MatchAssembly();
    ~MatchAssembly();

    // Online play: connects, greets the other machine and makes the driver; an online recording
    // given to --replay becomes the driver that plays it. False with `error` (the program exits
    // with ConnectFailureStatus) when the connection or the greeting fails or the recording cannot
    // be read.
    bool ConnectOnline(const MatchSetup &setup, Shell &shell, const std::string &dataDir, std::string &error);

    // The same connection in steps, for a screen that shows the wait: StartOnline listens or asks
    // the other machine, StepOnline waits at most `ms` and says where things stand, and once it is
    // Done, BeginOnline makes the driver of the match.
    bool StartOnline(const MatchSetup &setup, const std::string &dataDir, std::string &error);
    ConnectProgress StepOnline(uint32_t ms, std::string &error);
    bool BeginOnline(const MatchSetup &setup, Shell &shell, std::string &error);
    // While waiting for the other machine: the seconds left of the wait (0 once it is there).
    uint32_t WaitSecondsLeft() const;
    // Through the lobby: the meeting being made (its room code and what it waits for), if any.
    const LobbyConnector *Lobby() const { return connector.get(); }
    // Ends the wait (the player gave up): the connection is closed.
    void CancelOnline();
    // The keys and rules of the match: the recording or demo played, the computer at its fighters'
    // keys, the recording written; all handed to the shell. False with `error` (exit 2) when a
    // recording cannot be read or made.
    bool RouteKeys(const MatchSetup &setup, Shell &shell, Game &game, const std::string &dataDir, std::string &error);
    // After the match: the recordings are closed and the connection too; false when a recording
    // was lost.
    bool Finish(std::string &error);

    // The exit status after ConnectOnline failed: whose fault it was (this machine, the network,
    // or a refusal between the two games).
    int ConnectFailureStatus() const;
    // The exit status of a match that ran: the network's ending of an online match, or the
    // shell's status.
    int MatchStatus(int shellStatus) const;

    // The online match being played, if any (its figures and how it ended).
    const OnlineMatch *Online() const { return online ? &*online : nullptr; }
    // The match being watched, if any.
    const MatchViewing *Viewing() const { return viewing ? &*viewing : nullptr; }

private:
    // Watching: finds the match in the lobby, waits for its head and makes the driver that plays it.
    bool ConnectWatch(const MatchSetup &setup, Shell &shell, const std::string &dataDir, std::string &error);
    bool AwaitHead(std::string &error);
    // A lobby match's host publishes it for viewers, and the other player confirms its key.
    void Broadcast(const MatchSetup &setup, const SessionConfig &config);
    void ApplyRecordedMatch(MatchSetup &setup, const RecordedMatch &match) const;
    // The connection the match speaks through: the lobby's, or the direct one.
    Transport &Link() const;
    // How the lobby's connection runs, for the figures after the match ("" for a direct one).
    std::string PathFigures() const;
    // The connection the lobby's meeting made, once it is made (null for a direct one).
    LobbyConnection *MetInLobby() const;
    RecordedMatch Recorded(const MatchSetup &setup) const;

    KeyReplay replay;
    KeyRecorder recorder;
    std::optional<ReplayWithEscape> demo;
    std::optional<AnyKeyEndsAttract> attractKeys;
    std::optional<ComputerPlayer> computer;
    ComputerSettings computerSettings;
    // Online play over ENet (not in the browser build, which has no ENet: a shared pointer is
    // destroyed without knowing the type, so this header need not name it).
    std::shared_ptr<EnetTransport> transport;
    // Through the lobby: the meeting, which holds the connection it made.
    std::unique_ptr<LobbyConnector> connector;
    // The connection being made: the greetings, which side this is, and whether the other
    // machine is there and the greetings are being swapped.
    struct Connecting {
        HelloMessage mine, theirs;
        bool hosting = false;
        bool greeting = false;
        Greeting exchange;
    } connecting;
    std::optional<OnlineMatch> online;
    std::optional<OnlineReplay> onlineReplay;
    // A lobby match published for viewers (not in the browser build: shared, as the transport, so
    // that this header need not name the type).
    std::shared_ptr<MatchBroadcaster> broadcaster;
    // Watching: where the match's messages come from, what is known of it, and its driver.
    std::unique_ptr<WatchSource> watchSource;
    std::optional<WatchedMatch> watched;
    std::optional<MatchViewing> viewing;
    int watchFailureStatus = 0;
};

} // namespace tarn
