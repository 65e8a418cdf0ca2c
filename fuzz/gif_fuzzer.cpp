// gif_fuzzer.cpp -- the GIF reader and 4-bit packing on arbitrary bytes
#include "engine/image/gif_reader.h"
#include "fuzz/fuzz_limits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tarn::MemorySource source(data, size);
    tarn::Image image;
    if (!tarn::ReadGif(image, source, nullptr, tarn::fuzz::kMaxPicturePixels))
        return 0;
    // The buffers must be as large as the record claims.
    tarn::fuzz::RequireAddressable(image.pixels, size_t { image.width } * image.height);
    tarn::fuzz::RequireAddressable(image.palette, size_t { 3 } << image.bitsPerPixel);
    if (image.Prepare())
        tarn::fuzz::RequireAddressable(image.pixels, size_t { image.width } / 2 * image.height);
    return 0;
}
