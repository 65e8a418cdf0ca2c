// pcx_writer.h -- writes PCX version 5 pictures: 256 colours in one plane, or 24-bit in three
#pragma once

#include "formats/indexed_picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarn {

// A 256-colour PCX: the 128-byte header, run-length coded lines (padded to an even length with
// index 0), the 0x0C marker and 768 bytes of palette (padded with black).
std::vector<uint8_t> WritePcx(const IndexedPicture &picture);

// A 24-bit PCX from red, green, blue triplets row by row: each line holds the red plane's bytes,
// then green's, then blue's, each padded to an even length.
std::vector<uint8_t> WritePcxRgb(uint16_t width, uint16_t height, const std::vector<uint8_t> &rgb);

// One plane's line in the PCX run-length scheme: runs of 2..63 equal bytes, and single bytes of
// 192 or more, as a count byte (0xC0 | count) and the value; other single bytes as they are.
void EncodePcxLine(const uint8_t *line, size_t length, std::vector<uint8_t> &out);

} // namespace tarn
