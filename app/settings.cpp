// settings.cpp -- reading, writing and updating the settings file
#include "app/settings.h"

#include "app/key_names.h"
#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tarn {

namespace fs = std::filesystem;

namespace {

struct FighterAction {
    const char *name;
    uint32_t FighterKeys::*key;
};
// In the order the file lists them.
constexpr FighterAction kActions[] = {
    { "jump", &FighterKeys::jump },
    { "left", &FighterKeys::left },
    { "right", &FighterKeys::right },
    { "crouch", &FighterKeys::crouch },
    { "attack1", &FighterKeys::attack1 },
    { "attack2", &FighterKeys::attack2 },
};

bool ParseNumber(std::string_view text, int32_t low, int32_t high, int32_t &value)
{
    int32_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// The key and value of a "key = value" line; false for a line without '='. Blank lines and
// comments give an empty key.
bool SplitLine(std::string_view line, std::string_view &key, std::string_view &value)
{
    line = Trimmed(line);
    key = value = {};
    if (line.empty() || line.front() == '#' || line.front() == ';')
        return true;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    key = Trimmed(line.substr(0, equals));
    value = Trimmed(line.substr(equals + 1));
    return true;
}

// Applies one setting; the reason it could not, or empty.
std::string ApplySetting(std::string_view key, std::string_view value, Settings &settings)
{
    for (int f = 0; f < 2; ++f) {
        const std::string prefix = "fighter" + std::to_string(f + 1) + ".";
        if (key.substr(0, prefix.size()) != prefix)
            continue;
        for (const FighterAction &action : kActions) {
            if (key.substr(prefix.size()) != action.name)
                continue;
            const uint8_t code = ScanCodeFromKeyName(value);
            if (code == 0)
                return "no key is called '" + std::string(value) + "'";
            if (const char *reason = ReservedKeyReason(code))
                return std::string(KeyNameFromScanCode(code)) + " cannot be a fighter's key: " + reason;
            settings.keys[f].*action.key = code;
            return "";
        }
    }
    if (key == "music.volume" || key == "effects.volume") {
        int32_t &volume = key == "music.volume" ? settings.musicVolume : settings.effectsVolume;
        if (!ParseNumber(value, 0, kMaxVolume, volume))
            return std::string(key) + " takes a number from 0 to 64, not '" + std::string(value) + "'";
        return "";
    }
    if (key == "screen") {
        if (value != "fullscreen" && value != "window")
            return "screen takes 'fullscreen' or 'window', not '" + std::string(value) + "'";
        settings.fullscreen = value == "fullscreen";
        return "";
    }
    if (key == "start") {
        if (value != "menu" && value != "match")
            return "start takes 'menu' or 'match', not '" + std::string(value) + "'";
        settings.startMenu = value == "menu";
        return "";
    }
    if (key == "scale") {
        if (value == "largest")
            settings.scale = 0;
        else if (!ParseNumber(value, 1, kMaxScale, settings.scale))
            return "scale takes 'largest' or a whole number from 1 to 16, not '" + std::string(value) + "'";
        return "";
    }
    return "unknown setting '" + std::string(key) + "'";
}

bool ReadFile(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

// Written beside the file and renamed over it, so that a full disk never leaves half a file.
bool WriteFile(const std::string &path, const std::string &text, std::string &error)
{
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            error = "cannot write '" + path + "'";
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        error = "cannot write '" + path + "': " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

std::string VolumeText(int32_t volume) { return std::to_string(volume); }
std::string ScreenText(bool fullscreen) { return fullscreen ? "fullscreen" : "window"; }

} // namespace

std::string DefaultSettingsPath(const char *xdgConfigHome, const char *home)
{
    if (xdgConfigHome && *xdgConfigHome)
        return std::string(xdgConfigHome) + "/tarnholme/settings.ini";
    if (home && *home)
        return std::string(home) + "/.config/tarnholme/settings.ini";
    return "";
}

void ParseSettings(std::string_view text, Settings &settings, std::vector<std::string> &problems)
{
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        std::string_view key, value;
        std::string reason;
        if (!SplitLine(line, key, value))
            reason = "not a 'setting = value' line";
        else if (!key.empty())
            reason = ApplySetting(key, value, settings);
        if (!reason.empty())
            problems.push_back("line " + std::to_string(lineNumber) + ": " + reason);
    }
}

std::string SettingsText(const Settings &settings)
{
    std::string text = "# tarnholme settings: one 'setting = value' a line; '#' starts a comment.\n"
                       "# A line the game cannot read is named when it starts, and its default used.\n"
                       "# Options on the command line win over this file.\n"
                       "\n"
                       "# The keys of each fighter, by name: A to Z, 0 to 9, F1 to F10, Keypad 0 to\n"
                       "# Keypad 9, Keypad . * / Enter, Up, Down, Left, Right, Insert, Delete, Home, End,\n"
                       "# Page Up, Page Down, Space, Tab, Caps Lock, Return, Backspace, Left Shift,\n"
                       "# Right Shift, Left Ctrl, Right Ctrl, Left Alt, Right Alt, Comma, Period, Slash,\n"
                       "# Semicolon, Apostrophe, Grave, Backslash, Left Bracket, Right Bracket, Less Than.\n";
    for (int f = 0; f < 2; ++f) {
        text += "\n";
        for (const FighterAction &action : kActions) {
            const char *name = KeyNameFromScanCode(static_cast<uint8_t>(settings.keys[f].*action.key));
            text += "fighter" + std::to_string(f + 1) + "." + action.name + " = " + (name ? name : "?") + "\n";
        }
    }
    text += "\n# Volumes from 0 (silent) to 64 (loudest); - and + change the music's in the game.\n"
            "music.volume = "
        + VolumeText(settings.musicVolume)
        + "\n"
          "effects.volume = "
        + VolumeText(settings.effectsVolume)
        + "\n"
          "\n# fullscreen or window; F11 switches in the game.\n"
          "screen = "
        + ScreenText(settings.fullscreen)
        + "\n"
          "# The picture's size: a whole multiple of 320 x 240 (1 to 16), or largest (the largest\n"
          "# that fits the screen or window).\n"
          "scale = "
        + (settings.scale == 0 ? std::string("largest") : std::to_string(settings.scale)) + "\n";
    return text;
}

void LoadSettingsFile(const std::string &path, Settings &settings, std::vector<std::string> &messages)
{
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        std::string error;
        if (!WriteFile(path, SettingsText(settings), error))
            messages.push_back(error + "; playing with the default settings");
        return;
    }
    std::string text;
    if (!ReadFile(path, text)) {
        messages.push_back("cannot read settings '" + path + "'; playing with the default settings");
        return;
    }
    std::vector<std::string> problems;
    ParseSettings(text, settings, problems);
    for (const std::string &problem : problems)
        messages.push_back(path + " " + problem + "; the default is used");
}

std::string UpdateSettingsText(std::string_view text, const std::vector<std::pair<std::string, std::string>> &values)
{
    std::vector<bool> written(values.size(), false);
    std::string result;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const bool newline = end != std::string_view::npos;
        text.remove_prefix(newline ? end + 1 : text.size());
        std::string_view key, value;
        size_t match = values.size();
        if (SplitLine(line, key, value) && !key.empty())
            for (size_t i = 0; i < values.size(); ++i)
                if (key == values[i].first)
                    match = i;
        if (match == values.size()) {
            result.append(line);
        } else {
            result += values[match].first + " = " + values[match].second;
            written[match] = true;
        }
        if (newline)
            result += '\n';
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (written[i])
            continue;
        if (!result.empty() && result.back() != '\n')
            result += '\n';
        result += values[i].first + " = " + values[i].second + "\n";
    }
    return result;
}

bool SaveChangedSettings(const std::string &path, const Settings &before, const Settings &after, std::string &error)
{
    std::vector<std::pair<std::string, std::string>> values;
    if (after.musicVolume != before.musicVolume)
        values.emplace_back("music.volume", VolumeText(after.musicVolume));
    if (after.fullscreen != before.fullscreen)
        values.emplace_back("screen", ScreenText(after.fullscreen));
    // The front end's options change these too.
    if (after.effectsVolume != before.effectsVolume)
        values.emplace_back("effects.volume", VolumeText(after.effectsVolume));
    for (int f = 0; f < 2; ++f) {
        for (const FighterAction &action : kActions) {
            const uint32_t key = after.keys[f].*action.key;
            const char *name = KeyNameFromScanCode(static_cast<uint8_t>(key));
            if (key != before.keys[f].*action.key && name)
                values.emplace_back("fighter" + std::to_string(f + 1) + "." + action.name, name);
        }
    }
    if (values.empty())
        return true;
    std::string text;
    std::error_code ec;
    if (fs::exists(path, ec) && !ReadFile(path, text)) {
        error = "cannot read settings '" + path + "'";
        return false;
    }
    return WriteFile(path, UpdateSettingsText(text, values), error);
}

void ApplyOptions(const Options &options, Settings &settings)
{
    if (options.windowed)
        settings.fullscreen = false;
    if (options.fullscreen)
        settings.fullscreen = true;
    if (options.scale)
        settings.scale = *options.scale;
    if (options.musicVolume)
        settings.musicVolume = *options.musicVolume;
    if (options.effectsVolume)
        settings.effectsVolume = *options.effectsVolume;
}

} // namespace tarn
