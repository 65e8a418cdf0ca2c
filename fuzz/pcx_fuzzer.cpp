// pcx_fuzzer.cpp -- the PCX reader on arbitrary bytes
#include "engine/image/pcx_reader.h"
#include "fuzz/fuzz_limits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tarn::MemorySource source(data, size);
    tarn::Image image;
    if (!tarn::ReadPcx(image, source, nullptr, tarn::fuzz::kMaxPicturePixels))
        return 0;
    // The buffers must be as large as the record claims.
    const size_t bytesPerPixel = image.bitsPerPixel / 8;
    tarn::fuzz::RequireAddressable(image.pixels, size_t { image.width } * image.height * bytesPerPixel);
    if (image.palette)
        tarn::fuzz::RequireAddressable(image.palette, 768);
    return 0;
}
