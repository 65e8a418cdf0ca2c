// source_picture.h -- a picture as pack takes it, from a GIF, PCX or PNG: pixels and their colours
#pragma once

#include "tools/sprtool/png_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

struct SourcePicture {
    uint32_t width = 0; // the visible columns (a PCX line's padding column is left out)
    uint32_t height = 0;
    // True when the file has a palette: `pixels` are its indexes and `colours` its palette, entry
    // for entry (2^bits colours for a GIF, 256 for a PCX, the PLTE entries for a PNG). Otherwise
    // `colours` are the picture's distinct colours in the order they first occur.
    bool indexed = false;
    std::vector<uint32_t> pixels; // width x height, row by row
    std::vector<Rgba> colours; // alpha 0 marks a transparent colour (PNG only)
    const char *format = ""; // "GIF", "PCX" or "PNG"
};

// Reads a GIF, PCX or PNG. Interlaced GIFs are taken and put in row order, though the game refuses
// them. False with a one-line reason ("cannot be opened", "neither a GIF, a PCX nor a PNG picture").
bool LoadSourcePicture(const std::string &path, SourcePicture &picture, std::string &reason);

// True when `path` is a GIF whose first image is interlaced.
bool IsInterlacedGif(const std::string &path);

} // namespace tarn
