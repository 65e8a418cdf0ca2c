// gif_writer.h -- writes a picture as a GIF89a file: one image, not interlaced, LZW coded
#pragma once

#include "formats/indexed_picture.h"

#include <cstdint>
#include <vector>

namespace tarn {

// The picture as the bytes of a GIF file: header, logical screen with a global colour table of
// the smallest power of two (2..256) that holds the palette (padded with black), one image
// descriptor at (0, 0) without a local table, the LZW code stream in sub-blocks of up to 255
// bytes, and the trailer. Pixels must be below that table size.
std::vector<uint8_t> WriteGif(const IndexedPicture &picture);

// The variable-length LZW code stream of `pixels` (without the minimum code size byte or the
// sub-block framing): a clear code first, a clear code whenever the 4096-entry table is full,
// the end code last. Codes are packed least significant bit first.
std::vector<uint8_t> EncodeLzw(const std::vector<uint8_t> &pixels, int minimumCodeSize);

} // namespace tarn
