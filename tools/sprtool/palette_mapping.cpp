// palette_mapping.cpp -- matching each colour of a picture to an entry of a bank's palette
#include "tools/sprtool/palette_mapping.h"

#include "formats/spr_writer.h"

#include <cstdio>
#include <limits>

namespace tarn {

namespace {

// Marks a colour that matches no palette entry yet. It is negative, so it can never be a palette
// index. MapToPalette then either resolves it or refuses it at the first pixel that uses it.
constexpr int kNoEntry = -2;

// Only red, green and blue are compared. The picture colour's alpha is ignored, so a partly
// transparent colour still matches an opaque entry.
bool SameColour(const Rgba &colour, const std::array<uint8_t, 3> &entry)
{
    return colour[0] == entry[0] && colour[1] == entry[1] && colour[2] == entry[2];
}

// Uses squared distance over red, green and blue; its largest value, 3 x 255², fits an int. Only a
// strictly smaller distance replaces the best, so a tie goes to the lower index. For example,
// (10,10,10) is 300 from both (0,0,0) and (20,20,20), and gets the first of the two. An empty
// palette yields 0, which the caller guards against.
int NearestEntry(const Rgba &colour, const std::vector<std::array<uint8_t, 3>> &palette)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t j = 0; j < palette.size(); ++j) {
        int distance = 0;
        for (int c = 0; c < 3; ++c)
            distance += (colour[c] - palette[j][c]) * (colour[c] - palette[j][c]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(j);
        }
    }
    return best;
}

// The palette entry of each picture colour: kTransparent, an index, or kNoEntry.
std::vector<int> EntryOfEachColour(const SourcePicture &picture, const PaletteMapping &mapping)
{
    const std::vector<std::array<uint8_t, 3>> &palette = *mapping.palette;
    std::vector<int> entries(picture.colours.size(), kNoEntry);
    for (size_t i = 0; i < picture.colours.size(); ++i) {
        const Rgba &colour = picture.colours[i];
        // The `transparent` index counts only for indexed pictures. Alpha 0 counts for any
        // picture.
        if ((picture.indexed && static_cast<int>(i) == mapping.transparent) || colour[3] == 0) {
            entries[i] = kTransparent;
            continue;
        }
        // The same number first: a picture saved with the bank's own palette keeps its indexes,
        // even where the palette holds a colour twice.
        if (picture.indexed && i < palette.size() && SameColour(colour, palette[i])) {
            entries[i] = static_cast<int>(i);
            continue;
        }
        // The loop condition stops at the first match. When the palette holds a colour twice, the
        // lower-numbered entry wins.
        for (size_t j = 0; j < palette.size() && entries[i] == kNoEntry; ++j)
            if (SameColour(colour, palette[j]))
                entries[i] = static_cast<int>(j);
    }
    return entries;
}

std::string Hex(const Rgba &colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour[0], colour[1], colour[2]);
    return text;
}

} // namespace

bool MapToPalette(const SourcePicture &picture, const PaletteMapping &mapping, std::vector<int> &cells, size_t &moved,
    std::string &reason)
{
    std::vector<int> entries = EntryOfEachColour(picture, mapping);
    std::vector<bool> movedColours(picture.colours.size(), false);
    cells.assign(picture.pixels.size(), kTransparent);
    for (size_t p = 0; p < picture.pixels.size(); ++p) {
        const uint32_t colour = picture.pixels[p];
        // Each unmatched colour is resolved once. The nearest entry is stored in `entries`, so
        // later pixels of that colour skip both the search and the refusal.
        if (entries[colour] == kNoEntry) {
            const Rgba &rgba = picture.colours[colour];
            if (!mapping.nearest || mapping.palette->empty()) {
                // Names the first pixel in row order, as column p % width and row p / width. For
                // example, width 32 and p = 70 give 6,2.
                reason = "colour " + Hex(rgba) + (picture.indexed ? " (index " + std::to_string(colour) + ")" : "")
                    + ", first at " + std::to_string(p % picture.width) + "," + std::to_string(p / picture.width)
                    + ", is not in palette " + std::to_string(mapping.paletteNumber)
                    + " (pack --nearest takes the nearest colour)";
                return false;
            }
            entries[colour] = NearestEntry(rgba, *mapping.palette);
            movedColours[colour] = true;
        }
        // Counts pixels, not colours. Every pixel of a moved colour adds one, the first included.
        // `moved` is only added to, never reset here.
        moved += movedColours[colour];
        cells[p] = entries[colour];
    }
    return true;
}

} // namespace tarn
