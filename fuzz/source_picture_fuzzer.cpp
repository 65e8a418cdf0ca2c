// source_picture_fuzzer.cpp -- pack's picture reader (GIF with interlacing, PCX, PNG) on arbitrary bytes
#include "tools/sprtool/source_picture.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader takes a file name, as pack gives it one: the bytes go through a file of this run's own.
    static const std::string path = "/tmp/tarn_source_picture_fuzz_" + std::to_string(getpid());
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    tarn::SourcePicture picture;
    std::string reason;
    if (!tarn::LoadSourcePicture(path, picture, reason)) {
        if (reason.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    // What was taken is whole: every pixel names one of the picture's colours.
    if (picture.pixels.size() != size_t { picture.width } * picture.height)
        std::abort();
    for (uint32_t pixel : picture.pixels)
        if (pixel >= picture.colours.size())
            std::abort();
    return 0;
}
