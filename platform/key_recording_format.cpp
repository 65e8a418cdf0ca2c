// key_recording_format.cpp -- writing and reading the lines of a key recording
#include "platform/key_recording_format.h"

#include <charconv>

namespace tarn {

KeyRecordingLine FormatKeyRecordingLine(const KeyStates &states)
{
    KeyRecordingLine line;
    char *at = line.text;
    // The last byte is kept for the zero. All 256 codes need 658 digits and 255 spaces, 913 bytes
    // in all, so to_chars never runs short.
    char *const end = line.text + sizeof line.text - 1;
    for (uint32_t code = 0; code < 256; ++code) {
        if (!(states[code] & 0x80))
            continue;
        if (at != line.text)
            *at++ = ' ';
        at = std::to_chars(at, end, code).ptr;
    }
    if (at == line.text)
        *at++ = '-';
    *at = '\0';
    line.length = static_cast<size_t>(at - line.text);
    return line;
}

bool ParseKeyRecordingLine(std::string_view line, KeyStates &states)
{
    states.fill(0);
    // "-" means every key is up. Repeated codes such as "5 5" are accepted.
    if (line == "-")
        return true;
    const char *at = line.data();
    const char *end = line.data() + line.size();
    if (at == end)
        return false;
    while (at < end) {
        unsigned code = 0;
        const auto [stop, ec] = std::from_chars(at, end, code);
        // Only single spaces between numbers pass. A leading space, two spaces or a trailing space
        // ("77 ") fails, and an empty line was refused above.
        if (ec != std::errc() || code > 255 || (stop != end && (*stop != ' ' || stop + 1 == end)))
            return false;
        states[code] = 0x80;
        at = stop == end ? end : stop + 1;
    }
    return true;
}

} // namespace tarn
