// pcx_reader.cpp -- the PCX reader: header checks, run-length decoding, palette or RGB planes
#include "engine/image/pcx_reader.h"

#include "engine/image/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tarn {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kVersion = 5;
constexpr uint8_t kRunLengthEncoding = 1;
constexpr uint8_t kPaletteMarker = 12;
constexpr size_t kPaletteSize = 768;

uint16_t HeaderU16(const uint8_t *header, size_t at) { return static_cast<uint16_t>(header[at] | header[at + 1] << 8); }

// The part of a run that did not fit in the output of the last DecodeRuns call.
struct PendingRun {
    size_t left = 0;
    uint8_t value = 0;
};

// Fills out[0, count) from the run-length stream: a byte of 0xC0 or more holds a count in its low
// 6 bits and is followed by the value to repeat; any other byte stands for itself. A run that
// does not fit is cut at `count` and its remainder kept in `run` for the next call (the planes'
// lines of a 24-bit picture follow each other in one stream). Past the end of the file the data
// reads as zeros.
void DecodeRuns(ByteReader &reader, uint8_t *out, size_t count, PendingRun &run)
{
    size_t done = std::min(run.left, count);
    std::memset(out, run.value, done);
    run.left -= done;
    while (done < count) {
        // Fast path: both bytes of a run are buffered.
        const uint8_t *in = reader.Data();
        const uint8_t *const inEnd = in + reader.Available();
        while (done < count && inEnd - in >= 2) {
            const uint8_t byte = *in++;
            if (byte < 0xC0) {
                out[done++] = byte;
                continue;
            }
            const size_t length = byte & 0x3F;
            const uint8_t value = *in++;
            const size_t fits = std::min(length, count - done);
            std::memset(out + done, value, fits);
            done += fits;
            if (fits < length)
                run = { length - fits, value };
        }
        reader.Advance(static_cast<size_t>(in - reader.Data()));
        if (done == count)
            break;
        // Slow path: at most one byte is buffered.
        if (!reader.Fill()) {
            std::memset(out + done, 0, count - done);
            break;
        }
        const uint8_t byte = reader.ReadByte();
        if (byte < 0xC0) {
            out[done++] = byte;
            continue;
        }
        const size_t length = byte & 0x3F;
        const uint8_t value = reader.ReadByte();
        const size_t fits = std::min(length, count - done);
        std::memset(out + done, value, fits);
        done += fits;
        if (fits < length)
            run = { length - fits, value };
    }
}

// Three planes: each row is the red line, then the green, then the blue, each `width` bytes,
// woven into triplets.
int DecodeRgbPlanes(ByteReader &reader, Image &image, PictureError *error)
{
    const size_t width = image.width;
    const std::unique_ptr<uint8_t[]> line(AllocatePictureBytes(3 * width));
    if (!line)
        return RefusePicture(error, PictureError::OutOfMemory);
    PendingRun run;
    uint8_t *out = image.pixels;
    for (uint32_t y = 0; y < image.height; ++y) {
        // Once the file has ended with no run left over, every later row is black: one memset
        // finishes them, where a short file claiming thousands of rows would be woven row by row.
        if (run.left == 0 && !reader.Fill()) {
            std::memset(out, 0, size_t { image.height - y } * 3 * width);
            break;
        }
        DecodeRuns(reader, line.get(), 3 * width, run);
        const uint8_t *red = line.get();
        const uint8_t *green = red + width;
        const uint8_t *blue = green + width;
        for (size_t x = 0; x < width; ++x, out += 3) {
            out[0] = red[x];
            out[1] = green[x];
            out[2] = blue[x];
        }
    }
    return 1;
}

} // namespace

int ReadPcx(Image &image, ByteSource &file, PictureError *error, uint64_t maxPixels)
{
    image.Free();

    uint8_t header[kHeaderSize];
    const size_t got = file.Read(header, kHeaderSize);
    if (got < kHeaderSize) {
        file.MoveBack(got);
        const bool looksLikePcx = got > 0 && header[0] == kManufacturer;
        return RefusePicture(error, looksLikePcx ? PictureError::PcxTruncatedHeader : PictureError::NotPcx);
    }
    if (header[0] != kManufacturer) {
        file.MoveBack(kHeaderSize);
        return RefusePicture(error, PictureError::NotPcx);
    }
    if (header[1] != kVersion || header[2] != kRunLengthEncoding || header[3] != 8) {
        file.MoveBack(kHeaderSize);
        return RefusePicture(error, PictureError::PcxUnsupported);
    }
    const unsigned planes = header[65];
    if (planes != 1 && planes != 3) {
        file.MoveBack(kHeaderSize);
        return RefusePicture(error, PictureError::PcxBadPlanes);
    }

    // The width is the padded line length; the left and right edges are not used.
    const int64_t top = HeaderU16(header, 6);
    const int64_t bottom = HeaderU16(header, 10);
    const int64_t height = bottom - top + 1;
    image.width = HeaderU16(header, 66);
    image.height = static_cast<uint32_t>(height);
    image.bitsPerPixel = static_cast<uint8_t>(8 * planes);
    if (height < 0 || uint64_t { image.width } * image.height > maxPixels)
        return RefusePicture(error, PictureError::BadSize);

    ByteReader reader;
    reader.Attach(file);
    const size_t count = size_t { image.width } * image.height;
    image.pixels = AllocatePictureBytes(planes * count);
    if (!image.pixels)
        return RefusePicture(error, PictureError::OutOfMemory);
    image.owned |= IMAGE_OWNS_PIXELS;

    if (planes == 3)
        return DecodeRgbPlanes(reader, image, error);

    PendingRun run; // a run past the last pixel is dropped
    DecodeRuns(reader, image.pixels, count, run);
    if (reader.ReadByte() != kPaletteMarker)
        return RefusePicture(error, PictureError::PcxNoPalette);
    image.palette = AllocatePictureBytes(kPaletteSize);
    if (!image.palette)
        return RefusePicture(error, PictureError::OutOfMemory);
    image.owned |= IMAGE_OWNS_PALETTE;
    reader.ReadBytes(image.palette, kPaletteSize);
    return 1;
}

} // namespace tarn
