// settings.cpp -- reading, writing and updating the settings file
#include "app/settings.h"

#include "app/key_names.h"
#include "app/options.h"
#include "net/lobby/lobby_url.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <system_error>

namespace tarn {

namespace fs = std::filesystem;

namespace {

// A settings file is a few hundred bytes; anything much larger is some other file, and reading it
// line by line would only bury the player in complaints.
constexpr size_t kMaxSettingsBytes = 64 * 1024;
// Complaints about single lines shown before the rest are only counted.
constexpr size_t kShownProblems = 5;
// Checked at the start of both ParseSettings and UpdateSettingsText; parsing drops it, while
// updating copies it through so a rewritten file keeps the same start.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Pairs a setting's suffix with a pointer to the FighterKeys member it sets, so one table drives
// parsing, writing, comparing and the duplicate-key check for both fighters alike.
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

// Accepts only a whole decimal number inside [low, high] with nothing after it: "7x" stops before
// the 'x', so end differs and it fails. On failure `value` is left untouched, so the setting keeps
// whatever it held before.
bool ParseNumber(std::string_view text, int32_t low, int32_t high, int32_t &value)
{
    int32_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// The key and value of a "key = value" line; false for a line without '=' or without a key.
// Blank lines and comments give an empty key.
bool SplitLine(std::string_view line, std::string_view &key, std::string_view &value)
{
    // Everything after trimming is judged on the trimmed line, so leading spaces before '#' or ';'
    // still make a comment.
    line = Trimmed(line);
    key = value = {};
    if (line.empty() || line.front() == '#' || line.front() == ';')
        return true;
    // Only the first '=' splits: "a = b = c" gives key "a" and value "b = c".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    key = Trimmed(line.substr(0, equals));
    value = Trimmed(line.substr(equals + 1));
    // A line like " = 3" has an '=' but an empty key, which returns false; callers tell this apart
    // from a missing '=' by searching again.
    return !key.empty();
}

// Bytes from the file as they may be shown on a terminal: a control byte or escape sequence in a
// bad line must not reach it raw, so everything but printable ASCII is written as \xNN.
std::string Printable(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a shown "\x" always stands for an escaped byte and
        // never for one typed in the file; a tab (0x09) shows as \x09.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
    }
    return shown;
}

// Used for every value and key echoed back to the player, so odd bytes are escaped inside the
// quotes.
std::string Quoted(std::string_view bytes) { return "'" + Printable(bytes) + "'"; }

// Where each fighter key was set: the line number, or 0 when the text left it alone.
using KeyLines = int[2][std::size(kActions)];

// Applies one setting; the reason it could not, or empty.
std::string ApplySetting(
    std::string_view key, std::string_view value, Settings &settings, KeyLines &keyLines, int lineNumber)
{
    // A key such as "fighter2.left" matches the second prefix and then the action name;
    // "fighter2.foo" matches no action, leaves both loops and ends as an unknown setting.
    for (int f = 0; f < 2; ++f) {
        const std::string prefix = "fighter" + std::to_string(f + 1) + ".";
        if (key.substr(0, prefix.size()) != prefix)
            continue;
        for (const FighterAction &action : kActions) {
            if (key.substr(prefix.size()) != action.name)
                continue;
            // Zero is the "no such key name" result, so a name must map to a nonzero scan code.
            const uint8_t code = ScanCodeFromKeyName(value);
            if (code == 0)
                return "no key is called " + Quoted(value);
            if (const char *reason = ReservedKeyReason(code))
                return std::string(KeyNameFromScanCode(code)) + " cannot be a fighter's key: " + reason;
            // Reached only after the code passed both checks, so a refused key leaves the
            // fighter's previous key in place.
            settings.keys[f].*action.key = code;
            // The pointer difference gives the action's index in kActions, which is also its
            // column in keyLines and its place in the slot numbering NameKeysUsedTwice uses.
            keyLines[f][&action - kActions] = lineNumber;
            return "";
        }
    }
    if (key == "music.volume" || key == "effects.volume") {
        // One branch serves both volumes by binding a reference to the field the key names;
        // ParseNumber writes through it only on success.
        int32_t &volume = key == "music.volume" ? settings.musicVolume : settings.effectsVolume;
        if (!ParseNumber(value, 0, kMaxVolume, volume))
            return std::string(key) + " takes a number from 0 to 64, not " + Quoted(value);
        return "";
    }
    if (key == "screen") {
        if (value != "fullscreen" && value != "window")
            return "screen takes 'fullscreen' or 'window', not " + Quoted(value);
        settings.fullscreen = value == "fullscreen";
        return "";
    }
    if (key == "start") {
        if (value != "menu" && value != "match")
            return "start takes 'menu' or 'match', not '" + std::string(value) + "'";
        settings.startMenu = value == "menu";
        return "";
    }
    if (key == "online.port") {
        if (!ParseNumber(value, 1, 65535, settings.onlinePort))
            return "online.port takes a port number from 1 to 65535, not " + Quoted(value);
        return "";
    }
    if (key == "lobby") {
        std::string error;
        if (!CheckLobbyUrl(value, error))
            return "lobby: " + error;
        settings.lobby = value;
        return "";
    }
    if (key == "turn" || key == "stun") {
        std::string host, error;
        uint16_t port = 0;
        // The address is only validated here; the parsed host and port are thrown away and the
        // text is stored as written.
        if (!ParseServerAddress(value, key, kStunPort, host, port, error))
            return error;
        (key == "turn" ? settings.turn : settings.stun) = value;
        return "";
    }
    if (key == "turn.user" || key == "turn.password") {
        // Any printable word the relay was set up with; the reader already refused control bytes.
        if (value.empty() || value.size() > 128)
            return std::string(key) + " takes a word of 1 to 128 characters";
        (key == "turn.user" ? settings.turnUser : settings.turnPassword) = value;
        return "";
    }
    if (key == "scale") {
        // "largest" is stored as 0, the same value ScaleText turns back into "largest" when
        // writing.
        if (value == "largest")
            settings.scale = 0;
        else if (!ParseNumber(value, 1, kMaxScale, settings.scale))
            return "scale takes 'largest' or a whole number from 1 to 16, not " + Quoted(value);
        return "";
    }
    // Any key no branch above claimed, including a fighter prefix with an unknown action.
    return "unknown setting " + Quoted(key);
}

// One key for two actions is legal (a press then does both) but rarely meant: each such pair is
// named, at the line of the later setting, with both uses.
void NameKeysUsedTwice(const Settings &settings, const KeyLines &keyLines, std::vector<std::string> &problems)
{
    // Twelve slots: slot 7 is fighter 7 / 6 + 1 = 2 and action 7 % 6 = 1, "left", so the pairs
    // below cover 66 comparisons across both fighters.
    constexpr int kPerFighter = static_cast<int>(std::size(kActions)), kSlots = 2 * kPerFighter;
    const auto code = [&](int slot) { return settings.keys[slot / kPerFighter].*kActions[slot % kPerFighter].key; };
    const auto line = [&](int slot) { return keyLines[slot / kPerFighter][slot % kPerFighter]; };
    const auto name = [](int slot) {
        return "fighter" + std::to_string(slot / kPerFighter + 1) + "." + kActions[slot % kPerFighter].name;
    };
    for (int a = 0; a < kSlots; ++a) {
        for (int b = a + 1; b < kSlots; ++b) {
            // Two defaults sharing a key are not reported; a pair is named only when the text set
            // at least one of them.
            if (code(a) != code(b) || (line(a) == 0 && line(b) == 0))
                continue;
            const int later = line(a) > line(b) ? a : b, earlier = later == a ? b : a;
            const char *key = KeyNameFromScanCode(static_cast<uint8_t>(code(a)));
            problems.push_back("line " + std::to_string(line(later)) + ": " + (key ? key : "that key") + " is "
                + name(later) + " and also " + name(earlier)
                + (line(earlier) ? " (line " + std::to_string(line(earlier)) + ")" : "") + "; one press works both");
        }
    }
}

// errno may still be 0 after a failing call, which gives this fixed text instead of the "success"
// message.
std::string SystemReason(int code) { return code ? std::generic_category().message(code) : "unknown reason"; }

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// TooLarge is kept apart from Failed because callers report it with TooLargeText rather than a
// system reason.
enum class ReadResult { Read, Failed, TooLarge };

// Reads at most kMaxSettingsBytes; `reason` says why it could not.
ReadResult ReadSettingsBytes(const std::string &path, std::string &text, std::string &reason)
{
    // A pipe would hold the game up until something wrote to it, and a folder cannot be read.
    std::error_code ec;
    // With an error code the check cannot throw; a missing path, a folder or a pipe all end here
    // with a reason.
    if (!fs::is_regular_file(path, ec)) {
        reason = ec ? ec.message() : "it is not a file";
        return ReadResult::Failed;
    }
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        reason = SystemReason(errno);
        return ReadResult::Failed;
    }
    // One byte past the limit tells a file at the limit from a larger one, whatever the file
    // system says its size is (a pipe or a device has none).
    text.resize(kMaxSettingsBytes + 1);
    errno = 0;
    // The string shrinks to what fread returned: a 64 KiB file reads 65536 bytes and is Read,
    // while a longer one fills all 65537 and is TooLarge.
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    // A short read alone is not an error, since end of file also ends it; only the stream's error
    // flag marks a failed read.
    if (std::ferror(file.get())) {
        reason = SystemReason(errno);
        return ReadResult::Failed;
    }
    return text.size() > kMaxSettingsBytes ? ReadResult::TooLarge : ReadResult::Read;
}

std::string TooLargeText(const std::string &path)
{
    // The limit is shown in KiB, 65536 / 1024 = 64.
    return "settings " + Quoted(path) + " is larger than " + std::to_string(kMaxSettingsBytes / 1024)
        + " KiB: that is no settings file";
}

// Written beside the file and renamed over it, so that a full disk never leaves half a file. The
// error names the settings file and the system's reason.
bool WriteFile(const std::string &path, const std::string &text, std::string &error)
{
    const auto fail = [&](const std::string &reason) {
        error = "cannot write settings " + Quoted(path) + ": " + reason;
        return false;
    };
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // create_directories reports false both on failure and when it made nothing, so only a set
    // error code fails here.
    if (!parent.empty() && !fs::is_directory(parent, ec) && !fs::create_directories(parent, ec) && ec)
        return fail("cannot make its folder: " + ec.message());
    // With "settings.ini" this writes "settings.ini.new" in the same folder, so the rename below
    // stays within one file system.
    const std::string temporary = path + ".new";
    errno = 0;
    std::FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return fail(SystemReason(errno));
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    // Saved before fclose runs, because fclose may change errno and the write's reason would be
    // lost.
    const int writeCode = errno;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        fs::remove(temporary, ec);
        // The reason is the write's when writing failed, otherwise the close's; the temporary file
        // is removed either way.
        return fail(SystemReason(written ? errno : writeCode));
    }
    // The rename replaces an existing settings file in one step, so readers see either the old
    // text or the whole new one.
    fs::rename(temporary, path, ec);
    if (ec) {
        const std::string reason = ec.message();
        // The reason is copied out first, because this remove reuses `ec` and would overwrite it.
        fs::remove(temporary, ec);
        return fail(reason);
    }
    return true;
}

std::string VolumeText(int32_t volume) { return std::to_string(volume); }
std::string ScreenText(bool fullscreen) { return fullscreen ? "fullscreen" : "window"; }

// 0 becomes "largest" and any other scale its number, the inverse of the "scale" branch of
// ApplySetting.
std::string ScaleText(int32_t scale) { return scale == 0 ? "largest" : std::to_string(scale); }

} // namespace

// An empty variable counts as unset: XDG_CONFIG_HOME wins, then HOME's .config folder; with
// neither, the empty path is returned.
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
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is no part of the first
    // setting's name.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    // Zeroed so that every fighter key starts as "left alone"; ApplySetting fills in the lines it
    // sets.
    KeyLines keyLines {};
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without '\n' is taken whole, and text ending in '\n' adds no extra empty
        // line, because the loop stops once text is empty.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        std::string_view key, value;
        std::string reason;
        // SplitLine was false, so either no '=' or nothing before it; searching for '=' again
        // picks the message.
        if (!SplitLine(line, key, value))
            reason = line.find('=') == std::string_view::npos ? "not a 'setting = value' line"
                                                              : "no setting is named before the '='";
        else if (!key.empty())
            reason = ApplySetting(key, value, settings, keyLines, lineNumber);
        // Lines are applied in order, so a later valid line for the same setting overrides an
        // earlier one, and a bad line leaves the value from before it.
        if (!reason.empty())
            problems.push_back("line " + std::to_string(lineNumber) + ": " + reason + "; the default is used");
    }
    // Run after every line, so a key collision is judged on the final keys and the lines that last
    // set them.
    NameKeysUsedTwice(settings, keyLines, problems);
}

// Writes the fighter keys, volumes, screen, scale and online.port from `settings`; start, lobby
// and the relay settings are not written.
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
            // A scan code without a name is written as '?'.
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
        + ScaleText(settings.scale)
        + "\n"
          "\n# The UDP port that HOST A MATCH (in the ONLINE menu) listens on; the joining player\n"
          "# types it after the address, as in 192.168.1.20:7847.\n"
          "online.port = "
        + std::to_string(settings.onlinePort) + "\n";
    return text;
}

void LoadSettingsFile(const std::string &path, Settings &settings, std::vector<std::string> &messages)
{
    std::error_code ec;
    // A missing file is created from the settings as they stand when this is called, and nothing
    // is parsed.
    if (!fs::exists(path, ec)) {
        std::string error;
        // Failing to create the file is only reported; the settings stay as they were.
        if (!WriteFile(path, SettingsText(settings), error))
            messages.push_back(error + "; playing with the default settings");
        return;
    }
    std::string text, reason;
    switch (ReadSettingsBytes(path, text, reason)) {
    case ReadResult::Failed:
        messages.push_back(
            "cannot read settings " + Quoted(path) + ": " + reason + "; playing with the default settings");
        return;
    case ReadResult::TooLarge:
        messages.push_back(TooLargeText(path) + "; playing with the default settings");
        return;
    case ReadResult::Read:
        break;
    }
    std::vector<std::string> problems;
    ParseSettings(text, settings, problems);
    // The path is escaped once, since it leads every message below.
    const std::string shownPath = Printable(path);
    // At most kShownProblems lines are listed: with 8 problems, 5 appear and then "3 more lines
    // like these".
    for (size_t i = 0; i < problems.size() && i < kShownProblems; ++i)
        messages.push_back(shownPath + " " + problems[i]);
    if (problems.size() > kShownProblems)
        messages.push_back(
            shownPath + ": " + std::to_string(problems.size() - kShownProblems) + " more lines like these");
}

// Rewrites only the lines whose key is in `values` and copies every other line byte for byte,
// keeping comments, bad lines and line ends.
std::string UpdateSettingsText(std::string_view text, const std::vector<std::pair<std::string, std::string>> &values)
{
    // Marks which values replaced a line, so the rest can be appended at the end.
    std::vector<bool> written(values.size(), false);
    std::string result;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        result = kByteOrderMark;
        text.remove_prefix(kByteOrderMark.size());
    }
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const bool newline = end != std::string_view::npos;
        text.remove_prefix(newline ? end + 1 : text.size());
        std::string_view key, value;
        // values.size() means no match; if two entries share a key, the loop keeps the last one.
        size_t match = values.size();
        if (SplitLine(line, key, value) && !key.empty())
            for (size_t i = 0; i < values.size(); ++i)
                if (key == values[i].first)
                    match = i;
        if (match == values.size()) {
            result.append(line);
        } else {
            // Every line carrying the key is replaced, so a setting repeated in the file is
            // rewritten at each place.
            result += values[match].first + " = " + values[match].second;
            written[match] = true;
        }
        if (newline)
            result += '\n';
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (written[i])
            continue;
        // For "scale = 2" with no final newline and a new music.volume of 40, this adds '\n'
        // first, giving "scale = 2\nmusic.volume = 40\n".
        if (!result.empty() && result.back() != '\n')
            result += '\n';
        result += values[i].first + " = " + values[i].second + "\n";
    }
    return result;
}

// Compares only the fields listed below and writes just those that changed, so hand edits to
// everything else in the file survive.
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
    if (after.scale != before.scale)
        values.emplace_back("scale", ScaleText(after.scale));
    for (int f = 0; f < 2; ++f) {
        for (const FighterAction &action : kActions) {
            const uint32_t key = after.keys[f].*action.key;
            const char *name = KeyNameFromScanCode(static_cast<uint8_t>(key));
            // A changed key with no name is skipped, since its line could not be read back.
            if (key != before.keys[f].*action.key && name)
                values.emplace_back("fighter" + std::to_string(f + 1) + "." + action.name, name);
        }
    }
    // Nothing changed: the file is neither read nor written.
    if (values.empty())
        return true;
    // With two changes this builds "; the change to music.volume and scale is lost"; the address
    // test marks the first entry, which gets no " and ".
    std::string lost = "; the change to ";
    for (const auto &[key, value] : values)
        lost += (&key == &values.front().first ? "" : " and ") + key;
    lost += " is lost";
    std::string text, reason;
    std::error_code ec;
    // When the file is reported missing, text stays empty and the written file holds only the
    // changed lines, without the header SettingsText writes.
    if (fs::exists(path, ec)) {
        const ReadResult read = ReadSettingsBytes(path, text, reason);
        if (read != ReadResult::Read) {
            error = (read == ReadResult::TooLarge ? TooLargeText(path)
                                                  : "cannot read settings " + Quoted(path) + ": " + reason)
                + lost;
            return false;
        }
    }
    // A failed read above has already returned, so an unreadable or oversized file is never
    // overwritten.
    if (!WriteFile(path, UpdateSettingsText(text, values), error)) {
        error += lost;
        return false;
    }
    return true;
}

// Only options actually given are copied over the settings; an optional holding 0 still counts, so
// "--scale 0" selects "largest".
void ApplyOptions(const Options &options, Settings &settings)
{
    // Fullscreen is applied after windowed, so when both are given, fullscreen wins.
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
