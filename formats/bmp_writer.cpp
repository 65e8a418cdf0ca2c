// bmp_writer.cpp -- frames as 24-bit Windows bitmap files, for screenshots and tests
#include "formats/bmp_writer.h"

#include "platform/output_file.h"

#include <bit>
#include <cstddef>

namespace tarn {

namespace {

// The pixel data starts right after both headers, at byte 54 (14 + 40). The same 54 is added to
// imageBytes for the file-size field.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelsPerMetre = 2835; // 72 dots per inch

// Little-endian: the low byte goes first, and only the low 16 bits of `value` are written.
void PutU16(std::vector<uint8_t> &out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t> &out, uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// One channel: where its mask starts and how to scale its values to 0..255.
struct Channel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t max = 0; // largest value of the channel after the shift; 0 for no channel

    explicit Channel(uint32_t m)
        : mask(m)
    {
        if (m == 0)
            return;
        shift = static_cast<uint32_t>(std::countr_zero(m));
        max = m >> shift;
    }
    uint8_t Level(uint32_t pixel) const
    {
        if (max == 0)
            return 0;
        // The product is 64-bit, so value*255 cannot wrap even for a full 32-bit mask.
        const uint64_t value = (pixel & mask) >> shift;
        return static_cast<uint8_t>((value * 255 + max / 2) / max);
    }
};

// Assembles the pixel from exactly `bytes` little-endian bytes, so a 24-bit pixel never reads a
// fourth byte.
uint32_t ReadPixel(const uint8_t *p, uint32_t bytes)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(p[i]) << (8 * i);
    return value;
}

} // namespace

std::vector<uint8_t> EncodeBmp(const FrameView &frame)
{
    const uint32_t bits = frame.bitsPerPixel;
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return {};
    const uint32_t bytesPerPixel = bits / 8;
    const uint64_t width = static_cast<uint64_t>(frame.width);
    const uint64_t height = static_cast<uint64_t>(frame.height);
    if (static_cast<int64_t>(frame.pitch) < static_cast<int64_t>(width * bytesPerPixel))
        return {};
    // A BMP row is the width's 3 bytes per pixel rounded up to 4. A width of 5 gives 15 bytes,
    // rounded to 16, so 1 pad byte.
    const uint64_t rowBytes = (width * 3 + 3) & ~uint64_t { 3 };
    const uint64_t imageBytes = rowBytes * height;
    // This keeps the whole file size within a signed 32-bit value, so the size field written next
    // cannot overflow.
    if (imageBytes > 0x7FFFFFFFu - kFileHeaderSize - kInfoHeaderSize)
        return {};

    std::vector<uint8_t> out;
    out.reserve(kFileHeaderSize + kInfoHeaderSize + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, static_cast<uint32_t>(kFileHeaderSize + kInfoHeaderSize + imageBytes));
    PutU32(out, 0); // two reserved 16-bit fields
    PutU32(out, kFileHeaderSize + kInfoHeaderSize);
    PutU32(out, kInfoHeaderSize);
    PutU32(out, static_cast<uint32_t>(width));
    PutU32(out, static_cast<uint32_t>(height)); // positive: rows run bottom-up
    PutU16(out, 1); // planes
    PutU16(out, 24);
    PutU32(out, 0); // BI_RGB, no compression
    PutU32(out, static_cast<uint32_t>(imageBytes));
    PutU32(out, kPixelsPerMetre);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, 0); // colours used
    PutU32(out, 0); // important colours

    const bool indexed = frame.redMask == 0 && frame.greenMask == 0 && frame.blueMask == 0;
    const Channel red(frame.redMask), green(frame.greenMask), blue(frame.blueMask);
    // A positive height means bottom-up rows, so the last source row is written first. `row-- > 0`
    // stops after row 0 without the unsigned counter wrapping.
    for (uint64_t row = height; row-- > 0;) {
        const uint8_t *source = frame.pixels + static_cast<ptrdiff_t>(row) * frame.pitch;
        for (uint64_t x = 0; x < width; ++x) {
            const uint32_t pixel = ReadPixel(source + x * bytesPerPixel, bytesPerPixel);
            if (indexed) {
                // Only the low 8 bits of a wider indexed pixel become the grey level.
                const uint8_t grey = static_cast<uint8_t>(pixel);
                out.insert(out.end(), { grey, grey, grey });
            } else {
                // BMP stores each pixel in blue, green, red order.
                out.insert(out.end(), { blue.Level(pixel), green.Level(pixel), red.Level(pixel) });
            }
        }
        for (uint64_t pad = width * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

bool WriteBmp(const std::string &path, const FrameView &frame, std::string &error)
{
    const std::vector<uint8_t> bytes = EncodeBmp(frame);
    // A valid frame always encodes to at least 54 bytes, so an empty result can only mean
    // EncodeBmp refused the frame.
    if (bytes.empty()) {
        error = "cannot write '" + path + "': no picture to write";
        return false;
    }
    return WriteWholeFile(path, bytes, error);
}

} // namespace tarn
