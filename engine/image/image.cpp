// image.cpp -- loading, freeing and preparing pictures
#include "engine/image/image.h"

#include "engine/image/gif_reader.h"
#include "engine/image/pcx_reader.h"

#include <new>

namespace tarn {

uint8_t *AllocatePictureBytes(size_t count) { return new (std::nothrow) uint8_t[count]; }

int Image::Load(const char *fileName, PictureError *error)
{
    Free();
    width = height = 0;
    bitsPerPixel = 0;
    FileSource file;
    if (!file.Open(fileName))
        return RefusePicture(error, PictureError::CannotOpen);
    return Load(file, error);
}

int Image::Load(ByteSource &file, PictureError *error)
{
    Free();
    width = height = 0;
    bitsPerPixel = 0;
    PictureError gifError = PictureError::None;
    if (ReadGif(*this, file, &gifError))
        return 1;
    // A GIF reader that declines puts the position back, so the PCX reader starts where it did.
    PictureError pcxError = PictureError::None;
    if (ReadPcx(*this, file, &pcxError))
        return 1;
    Free();
    width = height = 0;
    bitsPerPixel = 0;
    // The most telling reason: the GIF reader's once the file was a GIF, the PCX reader's once it
    // looked like a PCX, else neither.
    if (gifError != PictureError::NotGif)
        return RefusePicture(error, gifError);
    if (pcxError != PictureError::NotPcx)
        return RefusePicture(error, pcxError);
    return RefusePicture(error, PictureError::NotAPicture);
}

void Image::Free()
{
    if (owned & IMAGE_OWNS_PIXELS)
        delete[] pixels;
    if (owned & IMAGE_OWNS_PALETTE)
        delete[] palette;
    pixels = nullptr;
    palette = nullptr;
    owned = 0;
    packed = 0;
}

int Image::Prepare()
{
    if (!(owned & IMAGE_OWNS_PIXELS) || (packed & IMAGE_PACKED))
        return 0;
    if (bitsPerPixel != 4 || width % 2 != 0)
        return 0;
    const size_t rowBytes = width / 2;
    const size_t count = rowBytes * height;
    uint8_t *packedPixels = AllocatePictureBytes(count);
    if (!packedPixels)
        return 0;
    // An index above 15 (data that disagrees with its 16-colour table) keeps to its own nibble,
    // so each packed pixel still selects one of the 16 colours.
    for (size_t k = 0; k < count; ++k)
        packedPixels[k] = static_cast<uint8_t>(pixels[2 * k] << 4 | (pixels[2 * k + 1] & 0x0F));
    delete[] pixels;
    pixels = packedPixels;
    packed |= IMAGE_PACKED;
    return 1;
}

} // namespace tarn
