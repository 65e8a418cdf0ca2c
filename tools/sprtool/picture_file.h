// picture_file.h -- a GIF or PCX file decoded as the engine decodes it, with the figures that identify it
#pragma once

#include "engine/image/image.h"
#include "engine/image/picture_error.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn {

// A picture file as Image::Load left it, and what the engine's record does not keep: which reader
// took it and how many columns of each row are the picture's own.
struct PictureFile {
    Image image;
    PictureError error = PictureError::None;
    bool gif = false;
    // The columns the file means to show. PCX rows are decoded at their stored line length, which
    // may hold a padding column beyond the picture's right edge; GIF rows have none.
    uint32_t visibleWidth = 0;
};

// Decodes `path` with Image::Load, refusing more than `maxPixels` pixels as the engine does; false
// with `picture.error` set when the engine refuses it.
bool LoadPictureFile(const std::string &path, PictureFile &picture, uint64_t maxPixels = kMaxImagePixels);

// The CRC-32 of the first `visibleWidth` pixels of every row (3 bytes a pixel for 24 bits, else 1)
// of a decoded picture that Image::Prepare has not changed.
uint32_t VisiblePixelsCrc(const Image &image, uint32_t visibleWidth);

// How many palette bytes the reader made: 3 x 2^bitsPerPixel for GIF, 768 for PCX, none for 24 bits.
size_t PaletteBytes(const Image &image, bool gif);

} // namespace tarn
