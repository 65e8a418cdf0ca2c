// gif_reader.h -- the GIF reader: the first image of a GIF87a or GIF89a file
#pragma once

#include "engine/image/image.h"
#include "engine/image/picture_error.h"
#include "engine/io/byte_source.h"

namespace tarn {

// Decodes the first image of the GIF at the position of `file` into `image` (freed first): one
// palette index per pixel and the colour table in force (the image's own, else the file's; zeros
// when there is neither). 1 on success. 0 when refused, with the reason in `error` when given:
// without the GIF signature the position is put back and the image left empty; after it the
// position stays where reading stopped and the image may keep a palette (freed by Image::Free).
// Data that ends before every pixel is written still succeeds, the rest of the pixels 0. An image
// of more than `maxPixels` pixels is refused before its buffer is allocated.
int ReadGif(Image &image, ByteSource &file, PictureError *error = nullptr, uint64_t maxPixels = kMaxImagePixels);

} // namespace tarn
