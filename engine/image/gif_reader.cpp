// gif_reader.cpp -- the GIF reader: header, colour tables, blocks up to the first image
#include "engine/image/gif_reader.h"

#include "engine/image/byte_reader.h"
#include "engine/image/lzw_decoder.h"

#include <cstring>

namespace tarn {
namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kColourTableFlag = 0x80;
constexpr uint8_t kInterlaceFlag = 0x40;

// Allocates a colour table of 2^bits colours, cleared, so a table the file does not hold reads as
// black rather than as whatever the memory held.
uint8_t *AllocatePalette(unsigned bits)
{
    const size_t size = size_t { 3 } << bits;
    uint8_t *palette = AllocatePictureBytes(size);
    if (palette)
        std::memset(palette, 0, size);
    return palette;
}

// Steps over an extension after its introducer: the label, then data sub-blocks up to the empty
// one.
void SkipExtension(ByteReader &reader)
{
    reader.ReadByte();
    while (const uint8_t size = reader.ReadByte())
        reader.SkipBytes(size);
}

} // namespace

int ReadGif(Image &image, ByteSource &file, PictureError *error, uint64_t maxPixels)
{
    image.Free();

    uint8_t signature[6];
    const size_t got = file.Read(signature, sizeof signature);
    if (got < sizeof signature) {
        file.MoveBack(got);
        return RefusePicture(error, PictureError::NotGif);
    }
    if (signature[0] != 'G' || signature[1] != 'I' || signature[2] != 'F') {
        file.MoveBack(sizeof signature);
        return RefusePicture(error, PictureError::NotGif);
    }

    // Logical screen descriptor: only its flags byte is used.
    uint8_t screen[7];
    if (file.Read(screen, sizeof screen) < sizeof screen)
        return RefusePicture(error, PictureError::GifTruncatedHeader);
    image.bitsPerPixel = static_cast<uint8_t>((screen[4] & 7) + 1);
    image.palette = AllocatePalette(image.bitsPerPixel);
    if (!image.palette)
        return RefusePicture(error, PictureError::OutOfMemory);
    image.owned |= IMAGE_OWNS_PALETTE;
    if (screen[4] & kColourTableFlag)
        file.Read(image.palette, size_t { 3 } << image.bitsPerPixel);

    ByteReader reader;
    reader.Attach(file);
    for (;;) {
        const uint8_t block = reader.ReadByte();
        if (block == kImageSeparator)
            break;
        if (block != kExtensionIntroducer)
            return RefusePicture(error, PictureError::GifNoImage);
        SkipExtension(reader);
    }

    reader.SkipBytes(4); // left and top position
    image.width = reader.ReadU16Le();
    image.height = reader.ReadU16Le();
    const uint8_t flags = reader.ReadByte();
    if (flags & kInterlaceFlag)
        return RefusePicture(error, PictureError::GifInterlaced);
    if (flags & kColourTableFlag) {
        image.bitsPerPixel = static_cast<uint8_t>((flags & 7) + 1);
        image.Free();
        image.palette = AllocatePalette(image.bitsPerPixel);
        if (!image.palette)
            return RefusePicture(error, PictureError::OutOfMemory);
        image.owned |= IMAGE_OWNS_PALETTE;
        reader.ReadBytes(image.palette, size_t { 3 } << image.bitsPerPixel);
    }

    // Both sides are at most 65535, so the product cannot overflow 64 bits.
    const uint64_t count = uint64_t { image.width } * image.height;
    if (count > maxPixels)
        return RefusePicture(error, PictureError::BadSize);
    image.pixels = AllocatePictureBytes(static_cast<size_t>(count));
    if (!image.pixels) {
        image.Free();
        return RefusePicture(error, PictureError::OutOfMemory);
    }
    image.owned |= IMAGE_OWNS_PIXELS;
    if (!DecodeLzw(reader, image.pixels, static_cast<size_t>(count)))
        return RefusePicture(error, PictureError::GifBadCodeSize);
    return 1;
}

} // namespace tarn
