// front_end.cpp -- the screens of the front end, frame by frame, and the matches they start
#include "app/front_end.h"

#include "app/key_names.h"
#include "app/key_setup.h"
#include "app/lobby_connector.h"
#include "app/match_assembly.h"
#include "app/match_setup.h"
#include "app/online_wait.h"
#include "engine/display/display.h"
#include "engine/music/sound_calls.h"
#include "game/menu_screen.h"
#include "net/host_address.h"
#if TARN_WITH_LOBBY
#include "net/watch/watch_follower.h"
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

namespace tarn {

namespace {

// Left on the title this long (20 s at 30 frames a second), the game shows itself: attract mode.
constexpr uint64_t kIdleTitleFrames = 600;
constexpr uint64_t kBlinkFrames = 15;
constexpr const char *kLevelNames[] = { "EASY", "NORMAL", "HARD" };
constexpr int32_t kRoundChoices[] = { 1, 3, 5 };
constexpr const char *kMenuHint = "ARROWS OR JUMP/CROUCH MOVE, ENTER CHOOSES";
constexpr int32_t kVolumeStepInMenu = 4;
// The menus' sounds, which the data generator writes after the match's effects.
constexpr int32_t kMenuMoveEffect = 4, kMenuChooseEffect = 5, kMenuBackEffect = 6;
constexpr uint16_t kCentrePan = 128;

// A short sound for each key that moves through a menu, so that a choice is heard as well as seen.
void PlayMenuSound(Game &game, MenuKey key)
{
    const int32_t effect = key == MenuKey::None ? -1
        : key == MenuKey::Choose                ? kMenuChooseEffect
        : key == MenuKey::Back                  ? kMenuBackEffect
                                                : kMenuMoveEffect;
    if (effect >= 0)
        PlaySoundEffect(game.sound, game.sfxBank.get(), effect, kCentrePan, game.effectsVolume);
}

// The match never sees Escape: in a match of the front end Escape is the pause's, and a recording
// of the match then holds no key that would end its replay early.
class WithoutEscape final : public KeyInput {
public:
    explicit WithoutEscape(KeyInput &keys)
        : keys(keys)
    {
    }
    int Open() override { return keys.Open(); }
    int Poll() override { return keys.Poll(); }
    int IsKeyDown(uint32_t code) const override { return (code & 255) == kDikEscape ? 0 : keys.IsKeyDown(code); }

private:
    KeyInput &keys;
};

// The main menu's entries, in order; ONLINE only where the build plays online, QUIT only where the
// program may leave by itself.
enum class MainEntry { OnePlayer, TwoPlayers, Online, Options, Training, Quit };

std::span<const MainEntry> MainEntries(bool canQuit)
{
    static constexpr MainEntry kEntries[]
        = { MainEntry::OnePlayer,
              MainEntry::TwoPlayers,
#if TARN_WITH_ONLINE
              MainEntry::Online,
#endif
              MainEntry::Options,
              MainEntry::Training,
              MainEntry::Quit };
    return std::span(kEntries).first(std::size(kEntries) - (canQuit ? 0 : 1));
}

const char *MainEntryName(MainEntry entry)
{
    static constexpr const char *kNames[] = { "ONE PLAYER", "TWO PLAYERS", "ONLINE", "OPTIONS", "TRAINING", "QUIT" };
    return kNames[static_cast<int>(entry)];
}

int32_t NextRounds(int32_t rounds, int step)
{
    constexpr int count = static_cast<int>(std::size(kRoundChoices));
    int at = 0;
    while (at < count && kRoundChoices[at] != rounds)
        ++at;
    return kRoundChoices[(at + step + count) % count];
}

std::string Joined(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

} // namespace

std::vector<std::string> MatchWords(const MenuChoices &choices)
{
    switch (choices.mode) {
    case MenuChoices::Mode::OnePlayer:
        return { "--cpu", choices.fighter == 0 ? "2" : "1", "--level", std::to_string(choices.level), "--rounds",
            std::to_string(choices.rounds) };
    case MenuChoices::Mode::TwoPlayers:
        if (choices.rounds <= 1)
            return {};
        return { "--rounds", std::to_string(choices.rounds) };
    case MenuChoices::Mode::Online: {
        if (choices.lobby == MenuChoices::Lobby::JoinRoom)
            return { "--room", choices.roomCode };
        if (choices.lobby == MenuChoices::Lobby::None && !choices.hosting)
            return { "--join", choices.address };
        // The side that may host says the rounds: a room's opener, or whichever of two quick-match
        // players waited first.
        std::vector<std::string> words { choices.lobby == MenuChoices::Lobby::CreateRoom ? "--create-room"
                : choices.lobby == MenuChoices::Lobby::QuickMatch                        ? "--quick-match"
                                                                                         : "--host" };
        if (choices.lobby == MenuChoices::Lobby::None && choices.hostPort != kDefaultPort)
            words.push_back(std::to_string(choices.hostPort));
        if (choices.rounds > 1)
            words.insert(words.end(), { "--rounds", std::to_string(choices.rounds) });
        return words;
    }
    case MenuChoices::Mode::Training:
        return { "--training" };
    case MenuChoices::Mode::Attract:
        return { "--demo", "--cpu", "both" };
    case MenuChoices::Mode::Watch:
        return { "--watch", choices.watchRoom };
    }
    return {};
}

// The pause of a match started from the menus: Escape (or a pad's Start) opens it; the match
// waits, drawn as it stands, until the player resumes, restarts or leaves.
class FrontEnd::Pause final : public MatchPause {
public:
    Pause(FrontEnd &frontEnd, KeyInput &keyboard)
        : frontEnd(frontEnd)
        , keyboard(keyboard)
    {
    }

    // The keyboard was polled with the match's keys this frame; only its Escape is looked at.
    bool LeaveMatch(Game &game, GameContext &context) override
    {
        const bool escape = keyboard.IsKeyDown(kDikEscape) != 0;
        const bool pressed = escape && armed;
        armed = !escape;
        if (!pressed)
            return false;
        const bool leave = Show(game, context);
        armed = false; // the key that resumed may still be held
        return leave;
    }

    AfterMatch outcome = AfterMatch::Results;

private:
    bool Show(Game &game, GameContext &context);
    void DrawKeys(Game &game);

    FrontEnd &frontEnd;
    KeyInput &keyboard;
    bool armed = false;
};

bool FrontEnd::Pause::Show(Game &game, GameContext &context)
{
    static constexpr std::string_view kLines[] = { "RESUME", "RESTART", "KEYS", "QUIT TO MENU" };
    MenuKeys &keys = frontEnd.keys;
    keys.Reset();
    keys.Read(keyboard, context.fighterKeys);
    int32_t selected = 0;
    bool showKeys = false;
    for (;;) {
        if (frontEnd.Leaving()) {
            outcome = AfterMatch::Menu;
            return true;
        }
        game.FollowMusicVolume(context);
        keyboard.Poll();
        // No menu sounds here: the match's voices are left as they are.
        const MenuKey key = keys.Read(keyboard, context.fighterKeys);
        if (showKeys) {
            showKeys = key != MenuKey::Choose && key != MenuKey::Back;
        } else if (key == MenuKey::Up || key == MenuKey::Down) {
            selected = (selected + (key == MenuKey::Up ? 3 : 1)) % 4;
        } else if (key == MenuKey::Back || (key == MenuKey::Choose && selected == 0)) {
            return false;
        } else if (key == MenuKey::Choose && selected == 2) {
            showKeys = true;
        } else if (key == MenuKey::Choose) {
            outcome = selected == 1 ? AfterMatch::Restart : AfterMatch::Menu;
            return true;
        }
        DrawMenuScene(game, true);
        game.DrawHealthBars();
        if (game.rounded)
            game.DrawRoundOverlay(context.rules);
        if (showKeys)
            DrawKeys(game);
        else
            DrawMenuPanel(game, { "PAUSE", kLines, selected, "", "ESCAPE RESUMES" });
        PresentFrame(game.display);
    }
}

// Each action with fighter 1's key and fighter 2's.
void FrontEnd::Pause::DrawKeys(Game &game)
{
    static constexpr std::pair<const char *, uint32_t FighterKeys::*> kActions[] = { { "JUMP", &FighterKeys::jump },
        { "LEFT", &FighterKeys::left }, { "RIGHT", &FighterKeys::right }, { "CROUCH", &FighterKeys::crouch },
        { "ATTACK 1", &FighterKeys::attack1 }, { "ATTACK 2", &FighterKeys::attack2 } };
    std::array<std::string, 6> text;
    std::array<std::string_view, 6> lines;
    const FighterKeys *fighterKeys = frontEnd.shell.fighterKeys;
    for (size_t i = 0; i < text.size(); ++i) {
        const char *one = KeyNameFromScanCode(static_cast<uint8_t>(fighterKeys[0].*kActions[i].second));
        const char *two = KeyNameFromScanCode(static_cast<uint8_t>(fighterKeys[1].*kActions[i].second));
        text[i] = std::string(kActions[i].first) + ": " + (one ? one : "?") + " / " + (two ? two : "?");
        lines[i] = text[i];
    }
    DrawMenuPanel(game, { "KEYS", lines, -1, "", "ENTER GOES BACK" });
}

FrontEnd::FrontEnd(
    Shell &shell, Game &game, Platform &platform, std::string dataDir, const Options &options, uint64_t clockSeed)
    : shell(shell)
    , game(game)
    , platform(platform)
    , dataDir(std::move(dataDir))
    , options(options)
    , clockSeed(clockSeed)
{
}

GameContext FrontEnd::MenuContext(KeyInput &keyboard)
{
    return GameContext { platform, keyboard, shell.stopRequested, dataDir, shell.fighterKeys, &shell.musicVolume,
        shell.effectsVolume, nullptr, {} };
}

bool FrontEnd::Leaving() const { return shell.stopRequested.load() || (keysRunOut && keysRunOut()); }

void FrontEnd::Run(KeyInput &keyboard)
{
    fullscreen = settings.fullscreen;
    scale = settings.scale;
    choices.hostPort = settings.onlinePort;
    GameContext context = MenuContext(keyboard);
    bool started = game.StartUp(context);
    game.ReportStartUp(context);
    Screen screen = Screen::Title;
    while (started) {
        game.LoadFont(context);
        if (!ChooseMatch(context, screen))
            break;
        game.ShutDown(context);
        AfterMatch after = PlayChosenMatch(keyboard);
        while (after == AfterMatch::Restart && !shell.stopRequested.load())
            after = PlayChosenMatch(keyboard);
        if (shell.stopRequested.load())
            return;
        started = game.StartUp(context);
        screen = after == AfterMatch::Results ? Screen::Results
            : after == AfterMatch::Title      ? Screen::Title
            : after == AfterMatch::Online     ? Screen::Online
                                              : Screen::Main;
    }
    game.ShutDown(context);
}

bool FrontEnd::ChooseMatch(GameContext &context, Screen &screen)
{
    keys.Reset();
    selected = 0;
    screenFrames = 0;
    for (;;) {
        if (Leaving())
            return false;
        game.FollowMusicVolume(context);
        context.keys.Poll();
        const MenuKey key = keys.Read(context.keys, context.fighterKeys);
        const bool keysTaken = waitingAction >= 0 || typing;
        if (!keysTaken)
            PlayMenuSound(game, key);
        bool play = false;
        Screen next = screen;
        if (waitingAction >= 0 && keys.anyPressed)
            TakeKey(keys.pressedCode);
        else if (typing && keys.anyPressed)
            play = TypeAddress(keys.pressedCode);
        else if (!keysTaken)
            next = Step(screen, key, play);
        if (play)
            return true;
        if (next == Screen::Quit)
            return false;
        if (next != screen) {
            screen = next;
            selected = 0;
            screenFrames = 0;
        }
        Draw(screen);
        PresentFrame(game.display);
        ++screenFrames;
    }
}

FrontEnd::Screen FrontEnd::Step(Screen screen, MenuKey key, bool &play)
{
    const auto move = [this, key](int32_t lines) {
        if (key == MenuKey::Up)
            selected = (selected + lines - 1) % lines;
        else if (key == MenuKey::Down)
            selected = (selected + 1) % lines;
    };
    const int step = key == MenuKey::Left ? -1 : key == MenuKey::Right || key == MenuKey::Choose ? 1 : 0;
    switch (screen) {
    case Screen::Title:
        if (keys.anyPressed)
            return key == MenuKey::Back && canQuit ? Screen::Quit : Screen::Main;
        if (screenFrames >= kIdleTitleFrames) {
            choices.mode = MenuChoices::Mode::Attract;
            play = true;
        }
        return screen;
    case Screen::Main: {
        const std::span<const MainEntry> entries = MainEntries(canQuit);
        move(static_cast<int32_t>(entries.size()));
        if (key == MenuKey::Back)
            return Screen::Title;
        if (key != MenuKey::Choose)
            return screen;
        switch (entries[selected]) {
        case MainEntry::Options:
            return Screen::Options;
        case MainEntry::Training:
            // Training goes straight to the dummy; its own keys choose what the dummy does.
            choices.mode = MenuChoices::Mode::Training;
            matchNumber = 0;
            play = true;
            return screen;
        case MainEntry::Quit:
            return Screen::Quit;
        case MainEntry::Online:
            // Best of three is how a match is played online.
            choices.rounds = 3;
            note.clear();
            return Screen::Online;
        case MainEntry::OnePlayer:
        case MainEntry::TwoPlayers:
            break;
        }
        const bool onePlayer = entries[selected] == MainEntry::OnePlayer;
        choices.mode = onePlayer ? MenuChoices::Mode::OnePlayer : MenuChoices::Mode::TwoPlayers;
        choices.rounds = onePlayer ? 3 : 1;
        return onePlayer ? Screen::OnePlayer : Screen::TwoPlayers;
    }
    case Screen::Online:
        return StepOnline(key, step, play);
    case Screen::Watch:
        return StepWatch(key, play);
    case Screen::OnePlayer:
        move(4);
        if (key == MenuKey::Back)
            return Screen::Main;
        if (selected == 0 && step != 0)
            choices.fighter = 1 - choices.fighter;
        if (selected == 1 && step != 0)
            choices.level = (choices.level - 1 + step + 3) % 3 + 1;
        if (selected == 2 && step != 0)
            choices.rounds = NextRounds(choices.rounds, step);
        play = selected == 3 && key == MenuKey::Choose;
        matchNumber = 0;
        return screen;
    case Screen::TwoPlayers:
        move(2);
        if (key == MenuKey::Back)
            return Screen::Main;
        if (selected == 0 && step != 0)
            choices.rounds = NextRounds(choices.rounds, step);
        play = selected == 1 && key == MenuKey::Choose;
        matchNumber = 0;
        return screen;
    case Screen::Options:
        move(windowOptions ? 7 : 5);
        return StepOptions(key, step);
    case Screen::Keys:
        move(kFighterActionCount + 1);
        return StepKeys(key);
    case Screen::Results:
        move(3);
        if (key == MenuKey::Back || (key == MenuKey::Choose && selected == 2))
            return Screen::Main;
        if (key == MenuKey::Choose && selected == 1)
            return choices.mode == MenuChoices::Mode::OnePlayer ? Screen::OnePlayer : Screen::TwoPlayers;
        if (key == MenuKey::Choose && selected == 0) {
            ++matchNumber; // the rematch is a new match for the computer
            play = true;
        }
        return screen;
    case Screen::Quit:
        break;
    }
    return screen;
}

void FrontEnd::Draw(Screen screen)
{
    std::array<std::string, kMenuLinesMax> text;
    std::array<std::string_view, kMenuLinesMax> lines;
    size_t count = 0;
    const auto add = [&](std::string line) {
        text[count] = std::move(line);
        lines[count] = text[count];
        ++count;
    };
    const bool blinkOn = (screenFrames / kBlinkFrames) % 2 == 0;
    DrawMenuScene(game, screen == Screen::Results);
    MenuPanel panel;
    panel.hint = kMenuHint;
    switch (screen) {
    case Screen::Title:
        DrawTitle(game, blinkOn);
        return;
    case Screen::Main:
        for (MainEntry entry : MainEntries(canQuit))
            add(MainEntryName(entry));
        panel.heading = "TARNHOLME";
        break;
    case Screen::Online:
        DrawOnline(panel, add);
        break;
    case Screen::Watch:
        DrawWatch(panel, add);
        break;
    case Screen::OnePlayer:
        add("FIGHTER  < " + std::to_string(choices.fighter + 1) + " >");
        add(std::string("LEVEL  < ") + kLevelNames[choices.level - 1] + " >");
        add("ROUNDS  < " + std::to_string(choices.rounds) + " >");
        add("FIGHT");
        panel.heading = "ONE PLAYER";
        panel.note = "AGAINST THE COMPUTER";
        break;
    case Screen::TwoPlayers:
        add(choices.rounds <= 1 ? std::string("ROUNDS  < 1 >") : "ROUNDS  < " + std::to_string(choices.rounds) + " >");
        add("FIGHT");
        panel.heading = "TWO PLAYERS";
        panel.note = "ONE KEYBOARD OR TWO PADS";
        break;
    case Screen::Options:
    case Screen::Keys:
        DrawOptions(screen, panel, add);
        break;
    case Screen::Results: {
        add("REMATCH");
        add("CHANGE");
        add("MENU");
        if (game.rounded) {
            panel.heading = WinnerBanner(shell.rules, game.progress.matchWinner);
            text[count]
                = "ROUNDS " + std::to_string(game.progress.wins[0]) + " - " + std::to_string(game.progress.wins[1]);
            panel.note = text[count];
        } else {
            panel.heading = game.state.fighters[0].health == 0 ? "PLAYER 2 WINS" : "PLAYER 1 WINS";
            panel.note = "KNOCK-OUT";
        }
        break;
    }
    case Screen::Quit:
        return;
    }
    panel.lines = std::span<const std::string_view>(lines.data(), count);
    panel.selected = selected;
    DrawMenuPanel(game, panel);
}

// Volumes are heard as they change (the music follows at once; an effect plays at the new
// volume); the screen switches on the main thread, which owns the window, as F11 does.
FrontEnd::Screen FrontEnd::StepOptions(MenuKey key, int step)
{
    // Without the screen's two lines, BACK follows the volumes.
    const int32_t entry = !windowOptions && selected >= 4 ? selected + 2 : selected;
    if (key == MenuKey::Back || (key == MenuKey::Choose && entry == 6))
        return Screen::Main;
    if (key == MenuKey::Choose && entry < 2) {
        keysFighter = entry;
        note.clear();
        return Screen::Keys;
    }
    if (step == 0)
        return Screen::Options;
    if (entry == 2) {
        shell.musicVolume.store(std::clamp(shell.musicVolume.load() + step * kVolumeStepInMenu, 0, kMaxVolume));
    } else if (entry == 3) {
        shell.effectsVolume = std::clamp(shell.effectsVolume + step * kVolumeStepInMenu, 0, kMaxVolume);
        game.effectsVolume = static_cast<int16_t>(shell.effectsVolume);
        PlaySoundEffect(game.sound, game.sfxBank.get(), kEffectAttack1, kCentrePan, game.effectsVolume);
    } else if (entry == 4) {
        fullscreen = !fullscreen;
        platform.GetWindow().PostMessage({ Msg::KeyDown, kVkF11, 0 });
    } else if (entry == 5) {
        // LARGEST, then 1 to 16 times 320 x 240.
        scale = (scale + step + kMaxScale + 1) % (kMaxScale + 1);
        platform.SetPictureScale(scale);
    }
    SaveOptions();
    return Screen::Options;
}

FrontEnd::Screen FrontEnd::StepKeys(MenuKey key)
{
    if (key == MenuKey::Back || (key == MenuKey::Choose && selected == kFighterActionCount)) {
        note.clear();
        return Screen::Options;
    }
    if (key == MenuKey::Choose)
        waitingAction = selected;
    return Screen::Keys;
}

// The key pressed while an action waits for one: Escape cancels, a refused key says why.
void FrontEnd::TakeKey(uint8_t code)
{
    const int32_t action = waitingAction;
    waitingAction = -1;
    if (code == kDikEscape) {
        note.clear();
        return;
    }
    // The key is held now; the menu keys have seen it go down, so it moves nothing as well.
    if (!SetFighterKey(shell.fighterKeys, keysFighter, action, code, note))
        return;
    // The fighter's pad plays the new key too.
    platform.SetPadCodes(keysFighter, PadCodesOf(shell.fighterKeys[keysFighter]));
    SaveOptions();
}

// Written at once, keeping the player's own lines and comments (SaveChangedSettings writes the
// changed values only, through a file renamed over the old one).
void FrontEnd::SaveOptions()
{
    Settings now = settings;
    for (int f = 0; f < 2; ++f)
        now.keys[f] = shell.fighterKeys[f];
    now.musicVolume = shell.musicVolume.load();
    now.effectsVolume = shell.effectsVolume;
    now.fullscreen = fullscreen;
    now.scale = scale;
    if (settingsPath.empty())
        return;
    std::string error;
    if (SaveChangedSettings(settingsPath, settings, now, error)) {
        settings = now;
        return;
    }
    std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
    note = "THE SETTINGS COULD NOT BE SAVED";
}

void FrontEnd::DrawOptions(Screen screen, MenuPanel &panel, const std::function<void(std::string)> &add)
{
    const auto value = [](const std::string &name, const std::string &shown) { return name + "  < " + shown + " >"; };
    if (screen == Screen::Options) {
        panel.heading = "OPTIONS";
        add("FIGHTER 1 KEYS");
        add("FIGHTER 2 KEYS");
        add(value("MUSIC", std::to_string(shell.musicVolume.load())));
        add(value("EFFECTS", std::to_string(shell.effectsVolume)));
        if (windowOptions) {
            add(value("SCREEN", fullscreen ? "FULL" : "WINDOW"));
            add(value("SIZE", scale == 0 ? "LARGEST" : std::to_string(scale) + " X"));
        }
        add("BACK");
        noteText = note.empty() ? "PAD 1: FIGHTER 1   PAD 2: FIGHTER 2" : note;
    } else {
        panel.heading = keysFighter == 0 ? "FIGHTER 1 KEYS" : "FIGHTER 2 KEYS";
        for (int32_t action = 0; action < kFighterActionCount; ++action) {
            const char *name
                = KeyNameFromScanCode(static_cast<uint8_t>(FighterActionKey(shell.fighterKeys[keysFighter], action)));
            add(std::string(FighterActionName(action)) + ": " + (name ? name : "?"));
        }
        add("BACK");
        noteText = waitingAction >= 0
            ? std::string("PRESS A KEY FOR ") + FighterActionName(waitingAction) + " - ESCAPE CANCELS"
            : note;
    }
    panel.note = noteText;
}

FrontEnd::AfterMatch FrontEnd::PlayChosenMatch(KeyInput &keyboard)
{
    const bool attract = choices.mode == MenuChoices::Mode::Attract;
    const std::vector<std::string> words = MatchWords(choices);
    Options matchOptions = options;
    matchOptions.menu = false;
    // A headless key script drives the keyboard, as a player would; attract mode records nothing.
    matchOptions.keysFile.clear();
    if (attract)
        matchOptions.recordFile.clear();
    MatchSetup setup;
    std::string error;
    if (!ParseOptions(words, matchOptions, error) || !MatchFromOptions(matchOptions, true, clockSeed, setup, error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        // A room code typed wrong is said where it was typed.
        if (choices.mode != MenuChoices::Mode::Online && choices.mode != MenuChoices::Mode::Watch)
            return AfterMatch::Menu;
        note = error;
        return AfterMatch::Online;
    }
    ApplyLobbySettings(settings, setup);
    // The same match from the command line, for the player who wants it again without the menus.
    std::string line = "match from the menu:" + std::string(words.empty() ? "" : " ") + Joined(words);
    if (setup.AnyComputer())
        line += " --seed " + std::to_string(setup.seed);
    if (matchNumber > 0 && !attract)
        line += " (rematch " + std::to_string(matchNumber) + ")";
    if (framesShown)
        line += " at frame " + std::to_string(framesShown());
    std::fprintf(stderr, "tarnholme: %s\n", line.c_str());

    shell.keyWrapper = nullptr;
    shell.driver = nullptr;
    if (setup.Online())
        return PlayOnlineMatch(keyboard, setup);
    if (setup.Watching())
        return PlayWatchedMatch(keyboard, setup);
    MatchAssembly assembly;
    if (!assembly.RouteKeys(setup, shell, game, dataDir, error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        return AfterMatch::Menu;
    }
    WithoutEscape withoutEscape(keyboard);
    KeyInput &base = attract ? keyboard : withoutEscape;
    KeyInput &matchKeys = shell.keyWrapper ? shell.keyWrapper(base) : base;
    Pause pause(*this, keyboard);
    GameContext context { platform, matchKeys, shell.stopRequested, dataDir, shell.fighterKeys, &shell.musicVolume,
        shell.effectsVolume, shell.driver, shell.rules };
    context.frontEnd = !attract;
    context.pause = attract ? nullptr : &pause;
    context.matchNumber = attract ? 0 : matchNumber;
    game.ResetMatch();
    if (game.StartUp(context))
        game.PlayMatch(context);
    game.ShutDown(context);
    if (!assembly.Finish(error))
        failures.push_back(error);
    if (attract)
        return AfterMatch::Title;
    if (game.matchEnd == Game::MatchEnd::Escape || game.matchEnd == Game::MatchEnd::Stopped)
        return pause.outcome == AfterMatch::Results ? AfterMatch::Menu : pause.outcome;
    return AfterMatch::Results;
}

} // namespace tarn

namespace tarn {

// HOST A MATCH waits for a player to join this machine; JOIN types the host's address and
// connects to it; the rounds are the host's, for both. Through the lobby (the settings name it):
// CREATE A ROOM opens one and shows its code, ROOM types a code to join, QUICK MATCH pairs with the
// next player who asks, WATCH lists the matches the lobby keeps.
FrontEnd::Screen FrontEnd::StepOnline(MenuKey key, int step, bool &play)
{
    constexpr int32_t kHost = 0, kJoin = 1, kRounds = 2, kCreateRoom = 3, kJoinRoom = 4, kQuickMatch = 5, kWatch = 6,
                      kBack = 7;
    const int32_t lines = 8;
    if (key == MenuKey::Up)
        selected = (selected + lines - 1) % lines;
    else if (key == MenuKey::Down)
        selected = (selected + 1) % lines;
    if (key == MenuKey::Back || (key == MenuKey::Choose && selected == kBack))
        return Screen::Main;
    if (selected == kRounds && step != 0)
        choices.rounds = NextRounds(choices.rounds, step);
    if (key != MenuKey::Choose)
        return Screen::Online;
    note.clear();
    if (selected == kWatch)
        return ListMatches() ? Screen::Watch : Screen::Online;
    choices.mode = MenuChoices::Mode::Online;
    choices.lobby = selected == kCreateRoom ? MenuChoices::Lobby::CreateRoom
        : selected == kQuickMatch           ? MenuChoices::Lobby::QuickMatch
                                            : MenuChoices::Lobby::None;
    if (selected == kHost || selected == kCreateRoom || selected == kQuickMatch) {
        choices.hosting = true;
        play = true;
    } else if (selected == kJoin || selected == kJoinRoom) {
        typingRoom = selected == kJoinRoom;
        typing.emplace();
        typing->text = typingRoom ? choices.roomCode : choices.address;
    }
    return Screen::Online;
}

// A key for the address being typed; true once Enter asks to join it.
bool FrontEnd::TypeAddress(uint8_t code)
{
    switch (typing->Press(code)) {
    case AddressEntry::Result::Editing:
        return false;
    case AddressEntry::Result::Cancelled:
        typing.reset();
        return false;
    case AddressEntry::Result::Entered:
        break;
    }
    (typingRoom ? choices.roomCode : choices.address) = typing->text;
    // Codes are shown, and said again on the command line, as the other player read them out.
    if (typingRoom)
        std::transform(choices.roomCode.begin(), choices.roomCode.end(), choices.roomCode.begin(),
            [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    typing.reset();
    choices.mode = MenuChoices::Mode::Online;
    choices.hosting = false;
    choices.lobby = typingRoom ? MenuChoices::Lobby::JoinRoom : MenuChoices::Lobby::None;
    return true;
}

void FrontEnd::DrawOnline(MenuPanel &panel, const std::function<void(std::string)> &add)
{
    panel.heading = "ONLINE";
    add("HOST A MATCH");
    if (typing && !typingRoom)
        add("JOIN  > " + typing->text + " <");
    else
        add("JOIN  " + (choices.address.empty() ? std::string("AN ADDRESS") : choices.address));
    add("ROUNDS  < " + std::to_string(choices.rounds) + " >");
    add("CREATE A ROOM");
    if (typing && typingRoom)
        add("ROOM  > " + typing->text + " <");
    else
        add("ROOM  " + (choices.roomCode.empty() ? std::string("CODE") : choices.roomCode));
    add("QUICK MATCH");
    add("WATCH");
    add("BACK");
    noteText = typing ? "ENTER JOINS, ESCAPE CANCELS" : note.empty() ? "THE HOST'S ROUNDS HOLD FOR BOTH PLAYERS" : note;
    panel.note = noteText;
}

// The wait for the other machine, then the match, until a player leaves it; back on the ONLINE
// screen, the note says how it ended (or why it never began).
FrontEnd::AfterMatch FrontEnd::PlayOnlineMatch(KeyInput &keyboard, const MatchSetup &setup)
{
    MatchAssembly assembly;
    GameContext context = MenuContext(keyboard);
    std::string error;
    game.ResetMatch();
    context.frontEnd = true;
    if (game.StartUp(context)) {
        const OnlineWaitEnd end = assembly.StartOnline(setup, dataDir, error)
            ? WaitAndPlayOnline(shell, game, context, assembly, setup, error)
            : OnlineWaitEnd::Failed;
        note = end == OnlineWaitEnd::Failed ? error : assembly.Online() ? assembly.Online()->Message() : "";
    }
    game.ShutDown(context);
    if (!note.empty())
        std::fprintf(stderr, "tarnholme: %s\n", note.c_str());
    if (!assembly.Finish(error))
        failures.push_back(error);
    shell.driver = nullptr;
    return AfterMatch::Online;
}

// The list is read once, when WATCH is chosen: a match started since shows on the next visit.
bool FrontEnd::ListMatches()
{
    listed.clear();
#if TARN_WITH_LOBBY
    if (settings.lobby.empty()) {
        note = "WATCHING NEEDS A LOBBY IN THE SETTINGS";
        return false;
    }
    std::vector<WatchListing> matches;
    std::string error;
    if (!ListWatchedMatches(settings.lobby, kMenuLinesMax - 1, matches, error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        note = "THE LOBBY CANNOT BE READ";
        return false;
    }
    for (const WatchListing &match : matches) {
        const uint32_t seconds = match.frames / 30;
        char line[64];
        std::snprintf(line, sizeof line, "%s  %s  %u:%02u  %s", match.publicPart.c_str(),
            match.head.rounds ? ("BEST OF " + std::to_string(match.head.rounds)).c_str() : "CLASSIC", seconds / 60,
            seconds % 60, match.ended ? "ENDED" : "LIVE");
        listed.push_back({ match.publicPart, line });
    }
    return true;
#else
    note = "THIS GAME CANNOT WATCH MATCHES";
    return false;
#endif
}

FrontEnd::Screen FrontEnd::StepWatch(MenuKey key, bool &play)
{
    const int32_t lines = static_cast<int32_t>(listed.size()) + 1;
    if (key == MenuKey::Up)
        selected = (selected + lines - 1) % lines;
    else if (key == MenuKey::Down)
        selected = (selected + 1) % lines;
    if (key == MenuKey::Back || (key == MenuKey::Choose && selected == lines - 1))
        return Screen::Online;
    if (key == MenuKey::Choose) {
        choices.mode = MenuChoices::Mode::Watch;
        choices.watchRoom = listed[static_cast<size_t>(selected)].room;
        play = true;
    }
    return Screen::Watch;
}

void FrontEnd::DrawWatch(MenuPanel &panel, const std::function<void(std::string)> &add)
{
    panel.heading = "WATCH";
    for (const ListedMatch &match : listed)
        add(match.line);
    add("BACK");
    noteText = listed.empty() ? "NO MATCH IS KEPT IN THE LOBBY" : "THE NEWEST MATCH FIRST";
    panel.note = noteText;
}

// The match plays as the lobby sends it, until it ends or the player leaves; back on the ONLINE
// screen, the note says why watching stopped early.
FrontEnd::AfterMatch FrontEnd::PlayWatchedMatch(KeyInput &keyboard, const MatchSetup &setup)
{
    MatchAssembly assembly;
    std::string error;
    game.ResetMatch();
    note.clear();
    if (!assembly.ConnectOnline(setup, shell, dataDir, error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        note = error;
    } else {
        GameContext context = MenuContext(keyboard);
        context.frontEnd = true;
        context.driver = shell.driver;
        context.rules = shell.rules;
        if (game.StartUp(context))
            game.PlayMatch(context);
        game.ShutDown(context);
        note = assembly.Viewing()->Message();
    }
    if (!assembly.Finish(error))
        failures.push_back(error);
    shell.driver = nullptr;
    return AfterMatch::Online;
}

} // namespace tarn
