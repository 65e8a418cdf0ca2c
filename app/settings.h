// settings.h -- the player's settings file: each fighter's keys, the volumes, the screen
#pragma once

#include "game/fighter.h"
#include "net/host_address.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn {

struct Options;

struct Settings {
    FighterKeys keys[2] = { kFighterKeys[0], kFighterKeys[1] };
    int32_t musicVolume = 32; // 0..64
    int32_t effectsVolume = 64; // 0..64
    bool fullscreen = true;
    int32_t scale = 0; // a whole multiple of 320 x 240, or 0: the largest that fits
    bool startMenu = false; // `start = menu`: with no match asked for, the game opens on its title
    int32_t onlinePort = kDefaultPort; // the UDP port the front end's HOST A MATCH listens on
    std::string lobby; // `lobby = nats://HOST:PORT`: where online play through a lobby meets ("": none)
    // Through the lobby: `turn = HOST[:PORT]`, the relay for a match with no direct path, and its
    // `turn.user` and `turn.password` (kept here, as a browser keeps a site's password, since a
    // relay lets only those it knows use it); `stun = HOST[:PORT]` (none: the relay answers).
    std::string turn, turnUser, turnPassword, stun;
};

constexpr int32_t kMaxVolume = 64;
constexpr int32_t kMaxScale = 16;

// $XDG_CONFIG_HOME/tarnholme/settings.ini, with ~/.config for an unset or empty XDG_CONFIG_HOME;
// empty when neither variable is set.
std::string DefaultSettingsPath(const char *xdgConfigHome, const char *home);

// Reads settings text over `settings` (a UTF-8 byte-order mark at its start is skipped). A line that
// cannot be read leaves its setting as it was and adds "line N: reason; the default is used" to
// `problems`; a key given to two actions is named with both. Bytes from the text are shown escaped.
void ParseSettings(std::string_view text, Settings &settings, std::vector<std::string> &problems);

// The file a first start writes: every setting with its value and a comment saying what it takes.
std::string SettingsText(const Settings &settings);

// Reads the settings file at `path` over `settings`; a missing file is written with
// SettingsText(settings) first, quietly. Every line in `messages` is one for the player (a line not
// read and why, then only a count after the first few; a file that could not be read or written,
// with the system's reason; a file too large to be settings); the settings always stay usable.
void LoadSettingsFile(const std::string &path, Settings &settings, std::vector<std::string> &messages);

// `text` with the value of each `key` replaced (or, for a key not in it, appended); every other
// line, comment and unreadable line stays as it was.
std::string UpdateSettingsText(std::string_view text, const std::vector<std::pair<std::string, std::string>> &values);

// Writes those of the values the player changes while the game runs (the volumes, the screen and,
// in the front end's options, the fighters' keys) that differ between `before` and `after` into
// the file at `path`, leaving the rest of it alone; false with `error` set when it cannot (the
// reason, and which change is lost).
bool SaveChangedSettings(const std::string &path, const Settings &before, const Settings &after, std::string &error);

// The command line wins over the file.
void ApplyOptions(const Options &options, Settings &settings);

} // namespace tarn
