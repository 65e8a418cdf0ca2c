// picture_file.cpp -- decoding a picture file and summing up its pixels and palette
#include "tools/sprtool/picture_file.h"

#include "formats/checksum.h"
#include "formats/little_endian.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace tarn {

namespace {

// The first 12 bytes: the GIF signature, or the PCX header up to its right edge.
std::array<uint8_t, 12> FileStart(const std::string &path)
{
    std::array<uint8_t, 12> start {};
    if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
        const size_t got = std::fread(start.data(), 1, start.size(), file);
        (void)got; // a short file leaves zeros, and Image::Load refuses it anyway
        std::fclose(file);
    }
    return start;
}

} // namespace

bool LoadPictureFile(const std::string &path, PictureFile &picture, uint64_t maxPixels)
{
    picture.error = PictureError::None;
    if (!picture.image.Load(path.c_str(), &picture.error, maxPixels))
        return false;
    // Image::Load tries the GIF reader first, and that one takes only files that begin with "GIF".
    const std::array<uint8_t, 12> start = FileStart(path);
    picture.gif = std::memcmp(start.data(), "GIF", 3) == 0;
    picture.visibleWidth = picture.image.width;
    if (!picture.gif) {
        // The picture spans columns xMin..xMax of the header; the line length may add one more.
        const uint16_t left = LoadU16Le(start.data() + 4), right = LoadU16Le(start.data() + 8);
        if (right >= left && uint32_t { right } - left + 1 <= picture.image.width)
            picture.visibleWidth = uint32_t { right } - left + 1;
    }
    return true;
}

uint32_t VisiblePixelsCrc(const Image &image, uint32_t visibleWidth)
{
    if (!image.pixels)
        return 0;
    const size_t bytesPerPixel = image.bitsPerPixel == 24 ? 3 : 1;
    const size_t rowBytes = size_t { image.width } * bytesPerPixel;
    const size_t visibleBytes = size_t { std::min(visibleWidth, image.width) } * bytesPerPixel;
    uint32_t crc = 0;
    for (uint32_t y = 0; y < image.height; ++y)
        crc = Crc32(image.pixels + y * rowBytes, visibleBytes, crc);
    return crc;
}

size_t PaletteBytes(const Image &image, bool gif)
{
    if (!image.palette || image.bitsPerPixel > 8)
        return 0;
    return gif ? size_t { 3 } << image.bitsPerPixel : 768;
}

} // namespace tarn
