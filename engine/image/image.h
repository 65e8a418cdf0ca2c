// image.h -- a decoded picture in memory: palette indexes or RGB triplets, with its palette
#pragma once

#include "engine/image/colour_table.h"
#include "engine/image/picture_error.h"
#include "engine/io/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarn {

struct DisplayState;
struct Surface;

// Bits of Image::owned: the buffers freed with the record.
constexpr uint8_t IMAGE_OWNS_PIXELS = 1;
constexpr uint8_t IMAGE_OWNS_PALETTE = 2;
// Bit of Image::packed: 4-bit pixels two to a byte, the left one in the high nibble.
constexpr uint8_t IMAGE_PACKED = 1;

// The largest picture the readers accept unless their caller gives a lower limit (the fuzz
// targets do, so that no input costs a quarter of a gigabyte), in pixels: anything larger is
// refused before a buffer is allocated, whatever the header claims.
constexpr uint64_t kMaxImagePixels = uint64_t { 16384 } * 16384;

// Pixel layouts by bitsPerPixel and packed:
//   1..8, not packed: one palette index per byte, row by row, top row first
//   4, packed:        one byte per two pixels, width even
//   16:               one 16-bit display pixel per pixel (a prepared 24-bit picture)
//   24:               red, green, blue bytes per pixel
// Owned buffers are allocated with new[] and freed with delete[].
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t *pixels = nullptr;
    // Red, green, blue bytes: 3 x 2^bitsPerPixel for GIF, 768 for PCX; null for 16 and 24 bits.
    uint8_t *palette = nullptr;
    uint8_t bitsPerPixel = 0;
    uint8_t owned = 0;
    uint8_t packed = 0;

    Image() = default;
    ~Image() { Free(); }
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    // Clears the record and decodes the picture in the file `fileName`, trying GIF and then PCX
    // from the same position. 1 on success; 0 with the record empty and, when `error` is given,
    // the reason stored there. Pictures of more than `maxPixels` pixels are refused (BadSize).
    int Load(const char *fileName, PictureError *error = nullptr, uint64_t maxPixels = kMaxImagePixels);
    // The same on a source at the start of a picture.
    int Load(ByteSource &file, PictureError *error = nullptr, uint64_t maxPixels = kMaxImagePixels);
    // Frees the owned buffers and clears pixels, palette, owned and packed; width, height and
    // bitsPerPixel stay.
    void Free();
    // Packs an owned, unpacked 4-bit picture of even width two pixels to a byte, or turns an
    // owned 24-bit picture into 16-bit pixels of the display's format (all 0 while no 16-bit
    // format is known, or without a display). 1 when the pixel buffer was replaced; 0 when nothing
    // was to be done or the allocation failed (the record is then unchanged).
    int Prepare(const DisplayState *display = nullptr);
    // An off-screen surface of the picture in the display's pixel format (8 or 16 bits) whose
    // source colour key is 0. 1 with the surface in `out`; 0 with `out` null when the display is
    // neither 8 nor 16 bits, the pixels are not owned, a palette-indexed picture owns no palette,
    // a 16-bit picture meets an 8-bit display, or a surface, lock or table fails.
    int CreateSurface(DisplayState &display, std::unique_ptr<Surface> &out) const;
    // The plain colour table of the picture's 2^bitsPerPixel palette colours. 1 with the table in
    // `out`; 0 with `out` null when the picture owns no palette or the table cannot be built.
    int BuildColourTable(const DisplayState &display, std::unique_ptr<ColourTable> &out) const;

private:
    int PrepareTrueColour(const DisplayState *display);
    void CopyRows(uint8_t *memory, int32_t pitch, uint32_t depth, const uint16_t *colours) const;
};

// Allocates `count` bytes for a picture buffer; null when there is no memory.
uint8_t *AllocatePictureBytes(size_t count);

} // namespace tarn
