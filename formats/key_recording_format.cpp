// key_recording_format.cpp -- writing and reading the lines of a key recording
#include "formats/key_recording_format.h"

#include <charconv>
#include <sstream>

namespace tarn {

// Walks scan codes 0 to 255 in rising order and writes each one whose state has bit 7 set, with
// one space between codes. For example, keys 30 and 57 down give "30 57", with length 5 and the
// terminating zero not counted.
KeyRecordingLine FormatKeyRecordingLine(const KeyStates &states)
{
    KeyRecordingLine line;
    char *at = line.text;
    // One byte is kept back for the terminating zero. Each code takes at most three digits and a
    // space, so all 256 codes fit.
    char *const end = line.text + sizeof line.text - 1;
    for (uint32_t code = 0; code < 256; ++code) {
        if (!(states[code] & 0x80))
            continue;
        if (at != line.text)
            *at++ = ' ';
        at = std::to_chars(at, end, code).ptr;
    }
    // With no key down the line is "-", so an empty snapshot still gives a line that
    // ParseKeyRecordingLine reads back.
    if (at == line.text)
        *at++ = '-';
    *at = '\0';
    line.length = static_cast<size_t>(at - line.text);
    return line;
}

// States are cleared first. On false, `states` may already hold the codes read before the bad one.
bool ParseKeyRecordingLine(std::string_view line, KeyStates &states)
{
    states.fill(0);
    if (line == "-")
        return true;
    const char *at = line.data();
    const char *end = line.data() + line.size();
    // An empty line is rejected, because only "-" stands for no keys.
    if (at == end)
        return false;
    while (at < end) {
        unsigned code = 0;
        const auto [stop, ec] = std::from_chars(at, end, code);
        // Rejects a token that is not a number, any value above 255, anything but one space after
        // a number, and a trailing space. For example, "4  5" fails at the second space and "4 "
        // fails on stop + 1 == end.
        if (ec != std::errc() || code > 255 || (stop != end && (*stop != ' ' || stop + 1 == end)))
            return false;
        // Keys are marked down with 0x80, the bit the formatter tests. A code named twice just
        // sets it again.
        states[code] = 0x80;
        at = stop == end ? end : stop + 1;
    }
    return true;
}

// Booleans are written as 0 or 1, and the training words are appended only when `training` is set.
// The defaults give "match rounds 1 computer 0 0 level 2 2 seed 0 attract 0".
std::string FormatRecordedMatch(const RecordedMatch &match)
{
    return "match rounds " + std::to_string(match.rounds) + " computer " + std::to_string(int { match.computer[0] })
        + " " + std::to_string(int { match.computer[1] }) + " level " + std::to_string(match.level[0]) + " "
        + std::to_string(match.level[1]) + " seed " + std::to_string(match.seed) + " attract "
        + std::to_string(int { match.attract })
        + (match.training
                ? " training " + std::to_string(match.dummy) + " refill " + std::to_string(int { match.refill })
                : std::string());
}

// Words and numbers are read by stream extraction, so any run of whitespace separates them, not
// only single spaces.
bool ParseRecordedMatch(std::string_view line, RecordedMatch &match)
{
    std::istringstream in { std::string(line) };
    std::string word[6];
    int computer[2] = {}, attract = 0;
    RecordedMatch parsed;
    in >> word[0] >> word[1] >> parsed.rounds >> word[2] >> computer[0] >> computer[1] >> word[3] >> parsed.level[0]
        >> parsed.level[1] >> word[4] >> parsed.seed >> word[5] >> attract;
    // False when any of the thirteen leading fields is missing or does not read as its type.
    bool ok = static_cast<bool>(in);
    std::string rest;
    // The training words come last, when at all.
    if (ok && (in >> rest)) {
        std::string refillWord, more;
        int refill = 0;
        in >> parsed.dummy >> refillWord >> refill;
        ok = in && rest == "training" && refillWord == "refill" && parsed.dummy >= 0 && parsed.dummy <= 4
            && !(in >> more);
        parsed.training = true;
        parsed.refill = refill != 0;
    }
    // Rounds must be odd from 1 to 9, and both levels from 1 to 3.
    if (!ok || word[0] != "match" || word[1] != "rounds" || word[2] != "computer" || word[3] != "level"
        || word[4] != "seed" || word[5] != "attract" || parsed.rounds < 1 || parsed.rounds > 9 || parsed.rounds % 2 == 0
        || parsed.level[0] < 1 || parsed.level[0] > 3 || parsed.level[1] < 1 || parsed.level[1] > 3)
        return false;
    parsed.computer[0] = computer[0] != 0;
    parsed.computer[1] = computer[1] != 0;
    parsed.attract = attract != 0;
    // The values are built in `parsed` and copied only after every check, so `match` is left as it
    // was when the result is false.
    match = parsed;
    return true;
}

} // namespace tarn
