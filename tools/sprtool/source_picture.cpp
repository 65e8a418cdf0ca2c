// source_picture.cpp -- GIF and PCX through the engine's readers, PNG through libpng, one shape for all
#include "tools/sprtool/source_picture.h"

#include "tools/sprtool/picture_file.h"

#include "engine/io/byte_source.h"
#include "formats/little_endian.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace tarn {

namespace {

constexpr uint8_t kInterlaceFlag = 0x40;

std::vector<uint8_t> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The offset of the first image descriptor's flags byte in a GIF, or 0 when the blocks before it
// run out of the file (the engine's reader then says what is wrong).
size_t GifImageFlagsOffset(const std::vector<uint8_t> &bytes)
{
    if (bytes.size() < 13 || bytes[0] != 'G' || bytes[1] != 'I' || bytes[2] != 'F')
        return 0;
    size_t at = 13;
    if (bytes[10] & 0x80)
        at += size_t { 3 } << ((bytes[10] & 7) + 1);
    while (at < bytes.size()) {
        if (bytes[at] == 0x2C)
            return at + 9 < bytes.size() ? at + 9 : 0;
        if (bytes[at] != 0x21)
            return 0;
        at += 2; // the introducer and the label, then sub-blocks up to the empty one
        while (at < bytes.size() && bytes[at] != 0)
            at += size_t { bytes[at] } + 1;
        ++at;
    }
    return 0;
}

// An interlaced GIF's rows arrive in four passes: every 8th row from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1. The engine's reader decodes them in arrival order once the flag is
// cleared; this puts each where it belongs.
void Deinterlace(Image &image)
{
    const size_t width = image.width;
    std::vector<uint8_t> arrived(image.pixels, image.pixels + width * image.height);
    static constexpr uint32_t kStart[4] = { 0, 4, 2, 1 }, kStep[4] = { 8, 8, 4, 2 };
    size_t row = 0;
    for (int pass = 0; pass < 4; ++pass)
        for (uint32_t y = kStart[pass]; y < image.height; y += kStep[pass], ++row)
            std::copy_n(arrived.data() + row * width, width, image.pixels + y * width);
}

bool LoadInterlacedGif(const std::string &path, PictureFile &file)
{
    std::vector<uint8_t> bytes = ReadBytes(path);
    const size_t flags = GifImageFlagsOffset(bytes);
    if (flags == 0)
        return false;
    bytes[flags] &= static_cast<uint8_t>(~kInterlaceFlag);
    MemorySource source(bytes.data(), bytes.size());
    file.error = PictureError::None;
    if (!file.image.Load(source, &file.error, kMaxSourcePixels))
        return false;
    Deinterlace(file.image);
    file.gif = true;
    file.visibleWidth = file.image.width;
    return true;
}

// False with a reason when a pixel's index has no colour: a GIF's codes may run past its table.
bool IndexesInPalette(const SourcePicture &picture, std::string &reason)
{
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        if (picture.pixels[i] >= picture.colours.size()) {
            reason = "the pixel at " + std::to_string(i % picture.width) + "," + std::to_string(i / picture.width)
                + " has index " + std::to_string(picture.pixels[i]) + ", beyond the "
                + std::to_string(picture.colours.size()) + " colours of its palette";
            return false;
        }
    return true;
}

// Lists a picture's distinct colours in the order they first occur. Neighbouring pixels mostly
// share a colour, so the last one is kept at hand and the search runs only where the colour changes.
class ColourList {
public:
    explicit ColourList(std::vector<Rgba> &colours)
        : colours_(colours)
    {
    }

    uint32_t IndexOf(const Rgba &colour)
    {
        const uint32_t key
            = uint32_t { colour[0] } << 24 | uint32_t { colour[1] } << 16 | uint32_t { colour[2] } << 8 | colour[3];
        if (key == lastKey_ && !colours_.empty())
            return lastIndex_;
        const auto [at, fresh] = seen_.emplace(key, static_cast<uint32_t>(colours_.size()));
        if (fresh)
            colours_.push_back(colour);
        lastKey_ = key;
        lastIndex_ = at->second;
        return lastIndex_;
    }

private:
    std::vector<Rgba> &colours_;
    std::unordered_map<uint32_t, uint32_t> seen_;
    uint32_t lastKey_ = 0;
    uint32_t lastIndex_ = 0;
};

void FromEngineImage(const PictureFile &file, SourcePicture &picture)
{
    const Image &image = file.image;
    picture.width = file.visibleWidth;
    picture.height = image.height;
    picture.format = file.gif ? "GIF" : "PCX";
    picture.pixels.resize(size_t { picture.width } * picture.height);
    if (image.bitsPerPixel <= 8) {
        picture.indexed = true;
        const size_t count = PaletteBytes(image, file.gif) / 3;
        for (size_t i = 0; i < count; ++i)
            picture.colours.push_back(
                { image.palette[i * 3], image.palette[i * 3 + 1], image.palette[i * 3 + 2], 255 });
        for (uint32_t y = 0; y < picture.height; ++y)
            for (uint32_t x = 0; x < picture.width; ++x)
                picture.pixels[size_t { y } * picture.width + x] = image.pixels[size_t { y } * image.width + x];
        return;
    }
    // 24-bit PCX: red, green and blue bytes, listed as distinct colours.
    ColourList colours(picture.colours);
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t *p = image.pixels + (size_t { y } * image.width + x) * 3;
            picture.pixels[size_t { y } * picture.width + x] = colours.IndexOf({ p[0], p[1], p[2], 255 });
        }
}

void FromPng(const PngPicture &png, SourcePicture &picture)
{
    picture.width = png.width;
    picture.height = png.height;
    picture.format = "PNG";
    picture.indexed = png.indexed;
    picture.pixels.resize(size_t { png.width } * png.height);
    if (png.indexed) {
        picture.colours = png.palette;
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            picture.pixels[i] = png.pixels[i];
        return;
    }
    ColourList colours(picture.colours);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        Rgba colour { png.pixels[i * 4], png.pixels[i * 4 + 1], png.pixels[i * 4 + 2], png.pixels[i * 4 + 3] };
        if (colour[3] == 0)
            colour = { 0, 0, 0, 0 }; // every fully transparent pixel is the same nothing
        picture.pixels[i] = colours.IndexOf(colour);
    }
}

} // namespace

bool IsInterlacedGif(const std::string &path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    const size_t flags = GifImageFlagsOffset(bytes);
    return flags != 0 && (bytes[flags] & kInterlaceFlag) != 0;
}

bool LoadSourcePicture(const std::string &path, SourcePicture &picture, std::string &reason)
{
    picture = {};
    uint8_t start[8] = {};
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            reason = "cannot be opened";
            return false;
        }
        in.read(reinterpret_cast<char *>(start), sizeof start);
    }
    if (IsPngSignature(start, sizeof start)) {
        PngPicture png;
        if (!ReadPng(path, png, reason))
            return false;
        FromPng(png, picture);
        return IndexesInPalette(picture, reason);
    }
    PictureFile file;
    if (!LoadPictureFile(path, file, kMaxSourcePixels)
        && !(file.error == PictureError::GifInterlaced && LoadInterlacedGif(path, file))) {
        if (file.error == PictureError::NotAPicture)
            reason = "neither a GIF, a PCX nor a PNG picture";
        else if (file.error == PictureError::BadSize)
            reason = kTooManyPixels; // pack's own limit, below the engine's
        else
            reason = DescribePictureError(file.error);
        return false;
    }
    FromEngineImage(file, picture);
    return IndexesInPalette(picture, reason);
}

} // namespace tarn
