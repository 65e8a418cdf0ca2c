// online_wait.cpp -- the frames of the wait for the other machine, and the match after it
#include "app/online_wait.h"

#include "app/lobby_connector.h"
#include "app/menu_keys.h"
#include "engine/display/display.h"
#include "game/menu_screen.h"
#include "net/host_address.h"
#if TARN_WITH_ONLINE
#include "net/local_addresses.h"
#endif

#include <array>

namespace tarn {

namespace {

// Headless, the wait is stepped to its end in slices of this length.
constexpr uint32_t kHeadlessStepMs = 50;

// Where the other player is to join this machine: the address given to --host, or those of this
// machine's networks (the first two; a machine with none says so).
std::string HostAddressText(const MatchSetup &setup)
{
    if (!setup.hostAddress.empty())
        return "ADDRESS " + setup.hostAddress;
    std::vector<std::string> addresses;
#if TARN_WITH_ONLINE
    addresses = LocalIpv4Addresses();
#endif
    if (addresses.empty())
        return "THIS MACHINE HAS NO NETWORK ADDRESS";
    std::string text = "ADDRESS " + addresses[0];
    if (addresses.size() > 1)
        text += " OR " + addresses[1];
    return text;
}

// The lines are made once; a frame changes only the last (the time left, or the greeting), whose
// string keeps its room, so that drawing a frame allocates nothing.
class WaitScreen {
public:
    WaitScreen(const MatchSetup &setup, const LobbyConnector *lobby)
        : hosting(setup.link == Link::Host)
        , lobby(lobby)
    {
        if (lobby) {
            MeetingLines(setup);
        } else if (hosting) {
            text[count++] = "WAITING FOR AN OPPONENT";
            text[count++] = HostAddressText(setup);
            text[count++] = "PORT " + std::to_string(setup.port ? setup.port : kDefaultPort);
        } else {
            text[count++] = "CONNECTING TO";
            text[count++] = setup.joinAddress;
        }
        text[count].reserve(32);
        ++count;
        for (size_t i = 0; i < count; ++i)
            lines[i] = text[i];
    }

    void Draw(Game &game, uint32_t secondsLeft)
    {
        std::string &last = text[count - 1];
        if (lobby)
            lines[count - 2] = lobby->PhaseText();
        if (secondsLeft > 0) {
            const uint32_t minutes = secondsLeft / 60, seconds = secondsLeft % 60;
            last.clear();
            last += static_cast<char>('0' + minutes % 10);
            last += ':';
            last += static_cast<char>('0' + seconds / 10);
            last += static_cast<char>('0' + seconds % 10);
            last += " LEFT";
        } else {
            last = lobby ? "" : "GREETING THE OTHER MACHINE";
        }
        lines[count - 1] = last;
        DrawMenuScene(game, false);
        MenuPanel panel;
        panel.heading = heading;
        panel.lines = std::span<const std::string_view>(lines.data(), count);
        panel.note = note;
        panel.hint = "ESCAPE CANCELS";
        DrawMenuPanel(game, panel);
    }

private:
    // Through the lobby: the room's code for its host to hand on, or the room being joined, then
    // what the meeting waits for, then the time left.
    void MeetingLines(const MatchSetup &setup)
    {
        const bool created = setup.lobby.role == LobbyRole::CreateRoom;
        heading = created ? "ROOM" : setup.lobby.role == LobbyRole::JoinRoom ? "JOIN" : "QUICK MATCH";
        if (created) {
            text[count++] = "CODE " + lobby->RoomCode();
            note = "GIVE THE CODE TO THE OTHER PLAYER";
        } else if (setup.lobby.role == LobbyRole::JoinRoom) {
            text[count++] = "ROOM " + setup.lobby.room;
        }
        ++count; // what the meeting waits for, a text of its own each frame
    }

    bool hosting;
    const LobbyConnector *lobby;
    std::string_view heading = hosting ? "HOST" : "JOIN";
    std::string_view note = hosting ? "THE OTHER PLAYER JOINS THIS ADDRESS" : "";
    std::array<std::string, 4> text;
    std::array<std::string_view, 4> lines;
    size_t count = 0;
};

} // namespace

OnlineWaitEnd WaitForOpponent(
    Game &game, GameContext &context, MatchAssembly &match, const MatchSetup &setup, std::string &error)
{
    WaitScreen screen(setup, match.Lobby());
    MenuKeys keys;
    for (;;) {
        if (context.stopRequested.load()) {
            match.CancelOnline();
            return OnlineWaitEnd::Cancelled;
        }
        const ConnectProgress progress = match.StepOnline(setup.headless ? kHeadlessStepMs : 0, error);
        if (progress != ConnectProgress::Waiting)
            return progress == ConnectProgress::Done ? OnlineWaitEnd::Connected : OnlineWaitEnd::Failed;
        if (setup.headless)
            continue;
        game.FollowMusicVolume(context);
        context.keys.Poll();
        if (keys.Read(context.keys, context.fighterKeys) == MenuKey::Back) {
            match.CancelOnline();
            return OnlineWaitEnd::Cancelled;
        }
        screen.Draw(game, match.WaitSecondsLeft());
        PresentFrame(game.display);
    }
}

OnlineWaitEnd WaitAndPlayOnline(
    Shell &shell, Game &game, GameContext &context, MatchAssembly &match, const MatchSetup &setup, std::string &error)
{
    game.LoadFont(context);
    OnlineWaitEnd end = WaitForOpponent(game, context, match, setup, error);
    if (end == OnlineWaitEnd::Connected && !match.BeginOnline(setup, shell, error))
        end = OnlineWaitEnd::Failed;
    if (end != OnlineWaitEnd::Connected)
        return end;
    context.driver = shell.driver;
    context.rules = shell.rules;
    game.PlayMatch(context);
    return end;
}

void PlayOnlineOnScreen(Shell &shell, Game &game, Platform &platform, const std::string &dataDir, MatchAssembly &match,
    const MatchSetup &setup, KeyInput &keyboard, OnlineStart &start)
{
    GameContext context { platform, keyboard, shell.stopRequested, dataDir, shell.fighterKeys, &shell.musicVolume,
        shell.effectsVolume, nullptr, {} };
    const bool started = game.StartUp(context);
    game.ReportStartUp(context);
    if (started)
        start.end = WaitAndPlayOnline(shell, game, context, match, setup, start.error);
    game.ShutDown(context);
}

} // namespace tarn
