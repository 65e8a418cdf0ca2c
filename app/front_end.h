// front_end.h -- the title, the menus, the matches started from them, the pause and the results,
// all on the game thread
#pragma once

#include "app/address_entry.h"
#include "app/match_setup.h"
#include "app/menu_keys.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/shell.h"
#include "game/menu_screen.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

// What the menus choose, kept from one visit to the next (CHANGE comes back to it).
struct MenuChoices {
    enum class Mode { OnePlayer, TwoPlayers, Online, Training, Attract, Watch } mode = Mode::OnePlayer;
    int32_t fighter = 0; // one player: the fighter the person plays
    int32_t level = 2; // one player: the computer's level, 1..3
    int32_t rounds = 3; // best of this many; two players with 1 play the classic match
    // Online: whether this machine hosts (its rounds hold for both) or joins `address`, or meets
    // the other player through the lobby: a room opened, a room joined by `roomCode`, or a quick
    // match.
    bool hosting = true;
    int32_t hostPort = kDefaultPort;
    std::string address;
    enum class Lobby { None, CreateRoom, JoinRoom, QuickMatch } lobby = Lobby::None;
    std::string roomCode;
    std::string watchRoom; // Watch: the room whose match is watched
};

// The command-line words that ask for the chosen match (beside the seed and the recording, which
// the front end's own command line gives). A match from the menus is made from them exactly as
// from the command line, so it is the same match.
std::vector<std::string> MatchWords(const MenuChoices &choices);

class FrontEnd {
public:
    // `options` is the program's command line (its seed and recording apply to every match);
    // `clockSeed` is the seed when none is given on a screen.
    FrontEnd(
        Shell &shell, Game &game, Platform &platform, std::string dataDir, const Options &options, uint64_t clockSeed);

    // Game thread: sets the game up, shows the title and plays what is chosen, until QUIT, a stop
    // request, or (headless) a key script that has run out while a screen waits.
    void Run(KeyInput &keyboard);

    // Headless runs: true once the key script will change no key any more.
    std::function<bool()> keysRunOut;
    // Headless runs: the frames shown so far, named when a match starts.
    std::function<uint64_t()> framesShown;
    // Whether QUIT is offered and Escape on the title leaves (not in the browser).
    bool canQuit = true;
    // Whether OPTIONS offers the screen's lines, full screen and size (not in the browser, whose
    // page sizes the picture itself).
    bool windowOptions = true;
    // Files of a match that were lost (a recording), one line each.
    std::vector<std::string> failures;
    // The options are saved here as soon as they change (nothing is saved when empty), over the
    // settings as the file holds them.
    std::string settingsPath;
    Settings settings;

private:
    enum class Screen { Title, Main, OnePlayer, TwoPlayers, Online, Watch, Options, Keys, Results, Quit };
    enum class AfterMatch { Results, Menu, Restart, Title, Online };
    class Pause;

    GameContext MenuContext(KeyInput &keyboard);
    // Frames of the screens until a match is chosen (true) or the front end leaves (false).
    bool ChooseMatch(GameContext &context, Screen &screen);
    Screen Step(Screen screen, MenuKey key, bool &play);
    void Draw(Screen screen);
    Screen StepOptions(MenuKey key, int step);
    Screen StepKeys(MenuKey key);
    void TakeKey(uint8_t code);
    void SaveOptions();
    void DrawOptions(Screen screen, MenuPanel &panel, const std::function<void(std::string)> &add);
    Screen StepOnline(MenuKey key, int step, bool &play);
    bool TypeAddress(uint8_t code);
    void DrawOnline(MenuPanel &panel, const std::function<void(std::string)> &add);
    // WATCH: the matches the lobby keeps, read when the screen opens; false with the note set when
    // the lobby cannot be read.
    bool ListMatches();
    Screen StepWatch(MenuKey key, bool &play);
    void DrawWatch(MenuPanel &panel, const std::function<void(std::string)> &add);
    AfterMatch PlayWatchedMatch(KeyInput &keyboard, const MatchSetup &setup);
    AfterMatch PlayChosenMatch(KeyInput &keyboard);
    AfterMatch PlayOnlineMatch(KeyInput &keyboard, const MatchSetup &setup);
    bool Leaving() const;

    Shell &shell;
    Game &game;
    Platform &platform;
    std::string dataDir;
    const Options &options;
    uint64_t clockSeed;
    MenuKeys keys;
    MenuChoices choices;
    int32_t selected = 0;
    uint64_t screenFrames = 0; // frames shown on this screen (blinking, the idle title)
    int32_t matchNumber = 0; // counts rematches, so the computer does not repeat itself
    // Options: the fighter whose keys are set, the action waiting for its key (-1: none), and the
    // last refusal or failure to show.
    int32_t keysFighter = 0;
    int32_t waitingAction = -1;
    // Online: the address being typed (the keys go to it, not to the menu, while this is set).
    std::optional<AddressEntry> typing;
    bool typingRoom = false; // what is typed is a room's code, not an address
    // WATCH: each listed match's room and its line on the screen.
    struct ListedMatch {
        std::string room, line;
    };
    std::vector<ListedMatch> listed;
    std::string note;
    std::string noteText; // what the panel shows under its lines
    bool fullscreen = true;
    int32_t scale = 0; // the picture's multiple of 320 x 240, 0 for the largest that fits
};

} // namespace tarn
