// gif_fuzzer.cpp -- the GIF reader and 4-bit packing on arbitrary bytes
#include "engine/image/gif_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tarn::MemorySource source(data, size);
    tarn::Image image;
    if (!tarn::ReadGif(image, source))
        return 0;
    // Touch every byte the record claims, so a buffer shorter than its size shows.
    unsigned sum = 0;
    for (size_t i = 0; i < size_t { image.width } * image.height; ++i)
        sum += image.pixels[i];
    for (size_t i = 0; i < (size_t { 3 } << image.bitsPerPixel); ++i)
        sum += image.palette[i];
    if (image.Prepare() && image.width > 0)
        sum += image.pixels[image.width / 2 * image.height - 1];
    return static_cast<int>(sum & 0);
}
