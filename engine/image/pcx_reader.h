// pcx_reader.h -- the PCX reader: version 5, run-length coded, 8 bits per plane, 1 or 3 planes
#pragma once

#include "engine/image/image.h"
#include "engine/image/picture_error.h"
#include "engine/io/byte_source.h"

namespace tarn {

// Decodes the PCX at the position of `file` into `image` (freed first): one plane gives palette
// indexes with the 768-byte palette after the 0x0C marker, three planes give red, green, blue
// triplets without a palette. The width is the padded line length (bytes per line). 1 on
// success. 0 when refused, with the reason in `error` when given: a short or unaccepted header
// puts the position back and leaves the image empty; a missing palette marker leaves the pixels
// in the image (freed by Image::Free). Data that ends early reads as zeros. A picture of more
// than `maxPixels` pixels is refused before its buffer is allocated.
int ReadPcx(Image &image, ByteSource &file, PictureError *error = nullptr, uint64_t maxPixels = kMaxImagePixels);

} // namespace tarn
