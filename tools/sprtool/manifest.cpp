// manifest.cpp -- reading the pack manifest line by line
#include "tools/sprtool/manifest.h"

#include "engine/image/sprite_bank.h"

#include <algorithm>
#include <map>
#include <set>

namespace tarn {

namespace {

// Splits a line into words; false when a quoted name is not closed.
bool SplitWords(std::string_view line, std::vector<std::string> &words)
{
    // Whitespace, including a CR from CRLF endings, is skipped. A '#' outside quotes ends the line
    // even in the middle of it, and a quoted name is taken verbatim with no escapes.
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#')
            return true;
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos)
                return false;
            words.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        // An unquoted word runs to the next space, tab, CR or '#', so a '"' inside it stays part
        // of the word: ab"c gives the single word ab"c.
        const size_t end = std::min(line.find_first_of(" \t\r#", i), line.size());
        words.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

// A decimal or 0x hexadecimal number no larger than `limit`.
bool ParseNumber(const std::string &word, uint32_t limit, uint32_t &value)
{
    // "0x" alone has size 2 and so is not taken as hex. It is then read as decimal and refused at
    // the 'x'.
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const size_t start = hex ? 2 : 0;
    if (word.size() == start)
        return false;
    uint64_t result = 0;
    for (size_t i = start; i < word.size(); ++i) {
        const char c = word[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        // The check runs after every digit, so the result never goes past the limit by more than
        // one digit's step and cannot overflow 64 bits. With limit 255, "256" fails at its third
        // digit, while "007" gives 7.
        result = result * (hex ? 16 : 10) + digit;
        if (result > limit)
            return false;
    }
    value = static_cast<uint32_t>(result);
    return true;
}

// LineReader wraps one line's words, and Fail stores the reason and returns false so callers can
// write return read.Fail(...). The line number is already in error, set by ParseManifest.
class LineReader {
public:
    LineReader(const std::vector<std::string> &words, ManifestError &error)
        : words(words)
        , error(error)
    {
    }

    bool Fail(std::string reason)
    {
        error.reason = std::move(reason);
        return false;
    }

    // The number at word `index`, named `what` in the reason when it is missing or too large.
    bool Number(size_t index, const char *what, uint32_t limit, uint32_t &value)
    {
        if (index >= words.size())
            return Fail(std::string("missing ") + what);
        if (!ParseNumber(words[index], limit, value))
            return Fail(
                std::string(what) + " '" + words[index] + "' is not a number from 0 to " + std::to_string(limit));
        return true;
    }

    bool File(size_t index, std::string &file)
    {
        if (index >= words.size() || words[index].empty())
            return Fail("missing file name");
        file = words[index];
        return true;
    }

private:
    const std::vector<std::string> &words;
    ManifestError &error;
};

bool ParsePalette(const std::vector<std::string> &words, Manifest &manifest, ManifestError &error)
{
    LineReader read(words, error);
    ManifestPalette palette;
    // error.line already holds this line's number, because ParseManifest increments it before
    // parsing each line.
    palette.line = error.line;
    if (!read.Number(1, "palette number", 255, palette.number) || !read.File(2, palette.file))
        return false;
    // Palette numbers must run 0, 1, 2 with no gaps, so a palette's number is always its index in
    // manifest.palettes. After palettes 0 and 1, only 2 is accepted next.
    if (palette.number != manifest.palettes.size())
        return read.Fail("palette " + std::to_string(palette.number) + " is out of order: palettes are numbered 0, 1, "
            + "2... and the next is " + std::to_string(manifest.palettes.size()));
    for (size_t i = 3; i < words.size(); ++i) {
        // Only the word "shaded" may follow the file name, and only once; a second "shaded" is
        // refused too.
        if (words[i] != "shaded" || palette.shaded)
            return read.Fail("unexpected '" + words[i] + "' (a palette line takes only 'shaded')");
        palette.shaded = true;
    }
    manifest.palettes.push_back(palette);
    return true;
}

// `lines` holds the line of every frame number given so far.
bool ParseFrame(
    const std::vector<std::string> &words, Manifest &manifest, std::map<uint32_t, int> &lines, ManifestError &error)
{
    LineReader read(words, error);
    ManifestFrame frame;
    frame.line = error.line;
    if (!read.Number(1, "frame number", kMaxPackFrame, frame.number) || !read.File(2, frame.file))
        return false;
    std::set<std::string> seen;
    // Options come as name and value pairs from word 3 on. A trailing name with no value reaches
    // Number, which reports that value as missing.
    for (size_t i = 3; i < words.size(); i += 2) {
        const std::string &option = words[i];
        if (option != "transparent" && option != "palette" && option != "type")
            return read.Fail("unexpected '" + option + "' (a frame line takes transparent, palette and type)");
        if (!seen.insert(option).second)
            return read.Fail("'" + option + "' given twice");
        uint32_t value = 0;
        // Every option value is capped at 255. transparent is stored as an int so that its default
        // of -1 can keep meaning none.
        if (!read.Number(i + 1, option.c_str(), 255, value))
            return false;
        if (option == "transparent")
            frame.transparent = static_cast<int>(value);
        else if (option == "palette")
            frame.palette = value;
        else if (!IsPackableFrameType(value))
            return read.Fail("frame type " + std::to_string(value) + " is not one of 0, 1, 2, 3, 4, 5, 8, 20, 21");
        else
            frame.type = static_cast<uint8_t>(value);
    }
    // A frame number is registered only after its options parse. On a duplicate, the map still
    // holds the first line, which the reason quotes.
    if (const auto [at, fresh] = lines.emplace(frame.number, frame.line); !fresh)
        return read.Fail("frame " + std::to_string(frame.number) + " is given twice (first on line "
            + std::to_string(at->second) + ")");
    manifest.frames.push_back(frame);
    return true;
}

} // namespace

bool IsPackableFrameType(uint32_t type)
{
    // The listed engine types are the only ones accepted. Any other value is refused with the list
    // shown in ParseFrame's reason.
    switch (type) {
    case FRAME_PLAIN_BYTES:
    case FRAME_RUN_LENGTH_BYTES:
    case FRAME_PLAIN_PIXELS:
    case FRAME_RUN_LENGTH_PIXELS:
    case FRAME_PLAIN_INDEXED:
    case FRAME_RUN_LENGTH_INDEXED:
    case FRAME_PICTURE:
    case FRAME_PLAIN_INDEXED_ALT:
    case FRAME_RUN_LENGTH_OPAQUE_ONLY:
        return true;
    default:
        return false;
    }
}

bool ParseManifest(std::string_view text, Manifest &manifest, ManifestError &error)
{
    // Both outputs are reset so a reused Manifest starts empty and line counting starts at 1.
    // Empty text gives an empty manifest and true.
    manifest = {};
    error = {};
    std::map<uint32_t, int> frameLines;
    size_t start = 0;
    while (start < text.size()) {
        // The last line is read even without a final newline, and a trailing newline adds no extra
        // line.
        const size_t end = std::min(text.find('\n', start), text.size());
        ++error.line;
        std::vector<std::string> words;
        if (!SplitWords(text.substr(start, end - start), words)) {
            error.reason = "a quoted file name is not closed";
            return false;
        }
        start = end + 1;
        if (words.empty())
            continue;
        if (words[0] == "palette") {
            if (!ParsePalette(words, manifest, error))
                return false;
        } else if (words[0] == "frame") {
            if (!ParseFrame(words, manifest, frameLines, error))
                return false;
        } else {
            error.reason = "unknown line '" + words[0] + "' (expected palette or frame)";
            return false;
        }
    }
    // On success, error is cleared so it does not keep the count of the last line.
    error = {};
    return true;
}

} // namespace tarn
