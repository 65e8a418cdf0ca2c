// image.cpp -- loading, freeing and preparing pictures
#include "engine/image/image.h"

#include "engine/display/display.h"
#include "engine/image/gif_reader.h"
#include "engine/image/pcx_reader.h"

#include <cstring>
#include <new>

namespace tarn {

uint8_t *AllocatePictureBytes(size_t count) { return new (std::nothrow) uint8_t[count]; }

int Image::Load(const char *fileName, PictureError *error, uint64_t maxPixels)
{
    Free();
    width = height = 0;
    bitsPerPixel = 0;
    FileSource file;
    if (!file.Open(fileName))
        return RefusePicture(error, PictureError::CannotOpen);
    return Load(file, error, maxPixels);
}

int Image::Load(ByteSource &file, PictureError *error, uint64_t maxPixels)
{
    Free();
    width = height = 0;
    bitsPerPixel = 0;
    PictureError gifError = PictureError::None;
    if (ReadGif(*this, file, &gifError, maxPixels))
        return 1;
    // A GIF reader that declines puts the position back, so the PCX reader starts where it did.
    PictureError pcxError = PictureError::None;
    if (ReadPcx(*this, file, &pcxError, maxPixels))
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

int Image::Prepare(const DisplayState *display)
{
    if (!(owned & IMAGE_OWNS_PIXELS) || (packed & IMAGE_PACKED))
        return 0;
    if (bitsPerPixel == 24)
        return PrepareTrueColour(display);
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

int Image::PrepareTrueColour(const DisplayState *display)
{
    const size_t count = size_t { width } * height;
    uint8_t *converted = AllocatePictureBytes(count * 2);
    if (!converted)
        return 0;
    const uint8_t *rgb = pixels;
    for (size_t i = 0; i < count; ++i, rgb += 3) {
        const uint16_t pixel
            = display ? static_cast<uint16_t>(RgbToPixel(*display, rgb[0], rgb[1], rgb[2])) : uint16_t { 0 };
        std::memcpy(converted + 2 * i, &pixel, 2);
    }
    delete[] pixels;
    pixels = converted;
    bitsPerPixel = 16;
    return 1;
}

int Image::BuildColourTable(const DisplayState &display, std::unique_ptr<ColourTable> &out) const
{
    out.reset();
    // A palette always holds 2^bitsPerPixel colours (GIF) or 256 (PCX); larger indexes in the
    // pixels read the table's zero padding.
    if (!(owned & IMAGE_OWNS_PALETTE) || !palette || bitsPerPixel < 1 || bitsPerPixel > 8)
        return 0;
    out = tarn::BuildColourTable(display, palette, 1u << bitsPerPixel);
    return out ? 1 : 0;
}

int Image::CreateSurface(DisplayState &display, std::unique_ptr<Surface> &out) const
{
    out.reset();
    const uint32_t depth = GetDisplayDepth(display);
    if (depth != 8 && depth != 16)
        return 0;
    if (!(owned & IMAGE_OWNS_PIXELS) || !pixels || !((owned & IMAGE_OWNS_PALETTE) || bitsPerPixel >= 9))
        return 0;
    // A 16-bit picture's rows copied byte for byte onto an 8-bit surface show nothing meaningful.
    if (depth == 8 && bitsPerPixel > 8)
        return 0;
    // A 24-bit picture that was not prepared has no copy: only 16-bit pixels are copied as they are.
    if (bitsPerPixel > 8 && bitsPerPixel != 16)
        return 0;
    std::unique_ptr<ColourTable> table;
    if (depth == 16 && bitsPerPixel <= 8 && !BuildColourTable(display, table))
        return 0;

    std::unique_ptr<Surface> surface;
    if (!CreateOffscreenSurface(display, surface, width, height))
        return 0;
    int32_t pitch = 0;
    uint8_t *memory = nullptr;
    if (!LockSurface(surface.get(), pitch, memory)) {
        ReleaseSurface(surface);
        return 0;
    }
    CopyRows(memory, pitch, depth, table ? table->entries : nullptr);
    if (!UnlockSurface(surface.get())) {
        ReleaseSurface(surface);
        return 0;
    }
    out = std::move(surface);
    return 1;
}

// The picture's rows into surface memory of `depth` bits; `colours` is the palette's 16-bit table
// on a 16-bit display (padded to 256 entries, so no index reads outside it).
void Image::CopyRows(uint8_t *memory, int32_t pitch, uint32_t depth, const uint16_t *colours) const
{
    const bool isPacked = (packed & IMAGE_PACKED) != 0;
    const size_t sourcePitch = isPacked ? width / 2 : bitsPerPixel == 16 ? size_t { width } * 2 : width;
    for (uint32_t y = 0; y < height; ++y, memory += pitch) {
        const uint8_t *row = pixels + sourcePitch * y;
        if (bitsPerPixel == 16) {
            std::memcpy(memory, row, sourcePitch);
        } else if (depth == 8 && !isPacked) {
            std::memcpy(memory, row, width);
        } else if (depth == 8) {
            for (uint32_t k = 0; k < width / 2; ++k) {
                memory[2 * k] = row[k] >> 4;
                memory[2 * k + 1] = row[k] & 0x0F;
            }
        } else {
            uint16_t *out = reinterpret_cast<uint16_t *>(memory);
            if (isPacked) {
                for (uint32_t k = 0; k < width / 2; ++k) {
                    out[2 * k] = colours[row[k] >> 4];
                    out[2 * k + 1] = colours[row[k] & 0x0F];
                }
            } else {
                for (uint32_t x = 0; x < width; ++x)
                    out[x] = colours[row[x]];
            }
        }
    }
}

} // namespace tarn
