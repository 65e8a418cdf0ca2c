// pcx_fuzzer.cpp -- the PCX reader on arbitrary bytes
#include "engine/image/pcx_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tarn::MemorySource source(data, size);
    tarn::Image image;
    if (!tarn::ReadPcx(image, source))
        return 0;
    // Touch every byte the record claims, so a buffer shorter than its size shows.
    unsigned sum = 0;
    const size_t bytesPerPixel = image.bitsPerPixel / 8;
    for (size_t i = 0; i < size_t { image.width } * image.height * bytesPerPixel; ++i)
        sum += image.pixels[i];
    if (image.palette)
        for (size_t i = 0; i < 768; ++i)
            sum += image.palette[i];
    return static_cast<int>(sum & 0);
}
