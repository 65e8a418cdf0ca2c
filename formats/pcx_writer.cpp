// pcx_writer.cpp -- PCX header, run-length lines and the trailing 256-colour palette
#include "formats/pcx_writer.h"

#include "formats/byte_writer.h"

#include <algorithm>

namespace tarn {

namespace {

// A count byte holds its count in the six bits under 0xC0, so a run stops at 63 bytes.
constexpr size_t kMaxRun = 63;

// Lines are stored with an even byte count: width 5 gives 6, and width 6 stays 6.
uint16_t PaddedLength(uint16_t width) { return static_cast<uint16_t>(width + (width & 1)); }

void Header(ByteWriter &out, uint16_t width, uint16_t height, int planes)
{
    out.U8(10); // manufacturer
    out.U8(5); // version
    out.U8(1); // run-length coded
    out.U8(8); // bits per pixel per plane
    out.U16Le(0); // left
    out.U16Le(0); // top
    out.U16Le(width - 1u); // right
    out.U16Le(height - 1u); // bottom
    out.U16Le(72); // dots per inch
    out.U16Le(72);
    out.Zeros(48); // 16-colour palette, unused
    out.U8(0);
    out.U8(static_cast<uint32_t>(planes));
    // Bytes per line per plane. This is the padded length that each EncodePcxLine call receives.
    out.U16Le(PaddedLength(width));
    out.U16Le(1); // colour palette
    // Fills the header to 128 bytes, since 70 bytes have been written before this point.
    out.Zeros(128 - 70);
}

} // namespace

void EncodePcxLine(const uint8_t *line, size_t length, std::vector<uint8_t> &out)
{
    for (size_t pos = 0; pos < length;) {
        size_t run = 1;
        while (pos + run < length && run < kMaxRun && line[pos + run] == line[pos])
            ++run;
        // A single byte below 0xC0 is stored bare. One at 0xC0 or above would read as a count, so
        // it gets count 1. For example, 5 5 5 200 becomes C3 05 C1 C8.
        if (run > 1 || line[pos] >= 0xC0)
            out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(line[pos]);
        pos += run;
    }
}

std::vector<uint8_t> WritePcx(const IndexedPicture &picture)
{
    ByteWriter out;
    Header(out, picture.width, picture.height, 1);
    // The padding byte at the end stays 0, because each row overwrites only the first width bytes.
    std::vector<uint8_t> line(PaddedLength(picture.width), 0);
    for (size_t y = 0; y < picture.height; ++y) {
        std::copy_n(picture.pixels.begin() + static_cast<ptrdiff_t>(y * picture.width), picture.width, line.begin());
        EncodePcxLine(line.data(), line.size(), out.bytes);
    }
    // The marker is followed by exactly 256 entries, and entries beyond the palette's size are
    // written as black.
    out.U8(0x0C);
    for (size_t i = 0; i < 256; ++i) {
        if (i < picture.palette.size())
            out.Bytes(picture.palette[i]);
        else
            out.Zeros(3);
    }
    return std::move(out.bytes);
}

std::vector<uint8_t> WritePcxRgb(uint16_t width, uint16_t height, const std::vector<uint8_t> &rgb)
{
    ByteWriter out;
    Header(out, width, height, 3);
    const uint16_t padded = PaddedLength(width);
    std::vector<uint8_t> plane(padded, 0);
    // Each row gives three separately coded lines, red then green then blue, so no run crosses
    // from one plane into the next.
    for (size_t y = 0; y < height; ++y) {
        for (size_t channel = 0; channel < 3; ++channel) {
            for (size_t x = 0; x < width; ++x)
                plane[x] = rgb[(y * width + x) * 3 + channel];
            EncodePcxLine(plane.data(), plane.size(), out.bytes);
        }
    }
    return std::move(out.bytes);
}

} // namespace tarn
