// bmp_writer.h -- frames as 24-bit Windows bitmap files, for screenshots and tests
#pragma once

#include "platform/presenter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

// The frame as a complete BMP file: a 14-byte file header, a 40-byte BITMAPINFOHEADER, then
// bottom-up rows of blue, green, red bytes padded to 4 bytes. Each channel is taken through its
// mask and scaled to 0..255 (rounded); a frame whose three masks are 0 holds palette indices and
// is written as grey levels of its low 8 bits. Empty when the frame is not a valid view (no
// pixels, a size of 0, a pitch shorter than a row, or a depth other than 8, 16, 24 or 32).
std::vector<uint8_t> EncodeBmp(const FrameView &frame);

// Writes EncodeBmp(frame) to `path`; false with `error` set (one line naming the file and the
// reason) when the frame is not valid or the file cannot be written to its end.
bool WriteBmp(const std::string &path, const FrameView &frame, std::string &error);

} // namespace tarn
