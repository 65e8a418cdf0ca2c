// key_script.cpp -- parsing and replaying the headless key script
#include "platform/headless/key_script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace tarn {

namespace {

// Strips spaces, tabs and carriage returns from both ends; a view made only of those characters
// gives an empty view.
std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Reads decimal, or hex after a 0x or 0X prefix, and succeeds only when every character is used,
// so "12a", "-5" and "" fail; "0x" alone stays decimal and fails at the x.
bool ParseNumber(std::string_view s, uint64_t &value)
{
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    return ec == std::errc() && end == s.data() + s.size();
}

// "frame N: down|up CODE"
bool ParseLine(std::string_view line, KeyScript::Change &change)
{
    constexpr std::string_view kFrame = "frame ";
    if (line.substr(0, kFrame.size()) != kFrame)
        return false;
    line.remove_prefix(kFrame.size());
    const auto colon = line.find(':');
    // The frame number may have blanks around it: "frame 120 : down 77" gives 120.
    if (colon == std::string_view::npos || !ParseNumber(Trim(line.substr(0, colon)), change.frame))
        return false;
    std::string_view rest = Trim(line.substr(colon + 1));
    // The verb ends at the first space; any extra spaces before the code are trimmed away.
    const auto space = rest.find(' ');
    if (space == std::string_view::npos)
        return false;
    const std::string_view verb = rest.substr(0, space);
    if (verb != "down" && verb != "up")
        return false;
    uint64_t code = 0;
    // Codes above 255 are refused because they index the 256-entry KeyStates.
    if (!ParseNumber(Trim(rest.substr(space + 1)), code) || code > 255)
        return false;
    change.code = static_cast<uint8_t>(code);
    change.down = verb == "down";
    return true;
}

} // namespace

// Each call appends to the changes already held, and lines accepted before a malformed one stay
// added.
bool KeyScript::Parse(std::string_view text, std::string &error)
{
    int lineNumber = 0;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        const std::string_view raw = text.substr(0, newline);
        // A last line without a line break is still read, because substr with npos takes the rest.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        ++lineNumber;
        // Everything from the first '#' is dropped, so "frame 5: down 1 # jump" parses; blank
        // lines still advance the count, so error numbers match the file.
        const std::string_view line = Trim(raw.substr(0, raw.find('#')));
        if (line.empty())
            continue;
        Change change {};
        if (!ParseLine(line, change)) {
            error = "line " + std::to_string(lineNumber) + ": expected 'frame N: down|up CODE', got '"
                + std::string(line) + "'";
            return false;
        }
        Add(change.frame, change.code, change.down);
    }
    return true;
}

bool KeyScript::Load(const std::string &path, std::string &error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read key script '" + path + "'";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!Parse(text.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void KeyScript::Add(uint64_t frame, uint8_t code, bool down)
{
    // upper_bound finds the first change with a later frame, so a new change goes after every
    // change already at its frame. With "down 77" then "up 77" at frame 10, key 77 is up at frame
    // 10.
    const auto at = std::upper_bound(
        changes.begin(), changes.end(), frame, [](uint64_t f, const Change &c) { return f < c.frame; });
    changes.insert(at, Change { frame, code, down });
}

void KeyScript::StatesAt(uint64_t frame, KeyStates &states) const
{
    // All keys start up, and then changes are replayed in order up to and including `frame`. The
    // sorted order lets the loop stop at the first later change. With 120 down 77 and 150 up 77,
    // frame 149 gives 0x80 and frame 150 gives 0.
    states.fill(0);
    for (const Change &change : changes) {
        if (change.frame > frame)
            break;
        states[change.code] = change.down ? 0x80 : 0;
    }
}

} // namespace tarn
