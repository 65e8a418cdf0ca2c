// png_file.cpp -- reading and writing PNG files with libpng, its errors turned into one-line reasons
#include "tools/sprtool/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tarn {

namespace {

// libpng reports an error by calling this and expects it not to return: the message is kept for
// the caller and control goes back to the setjmp of the call in progress.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    // The error pointer is the `reason` string handed to png_create_read_struct or
    // png_create_write_struct.
    auto *reason = static_cast<std::string *>(png_get_error_ptr(png));
    if (reason)
        *reason = message;
    // Jumps back to the setjmp of ReadHeader, ReadRows or WriteRows, which then return false.
    png_longjmp(png, 1);
}

// Warnings are dropped, so a file libpng only warns about still reads and prints nothing.
void OnPngWarning(png_structp, png_const_charp) { }

// Closes the file on every return of ReadPng and WriteIndexedPng.
struct FileCloser {
    std::FILE *file;
    ~FileCloser()
    {
        if (file)
            std::fclose(file);
    }
};

// What the header and the chunks before the pixels say, in plain fields: the functions that call
// setjmp keep no C++ objects of their own, so a longjmp out of libpng skips no destructor.
struct PngHeader {
    png_uint_32 width = 0, height = 0;
    bool indexed = false;
    int paletteCount = 0;
    // Fixed arrays sized for the 256 entries a palette can hold, filled by memcpy from what libpng
    // returns.
    png_color palette[256] = {};
    png_byte alpha[256] = {};
    int alphaCount = 0;
    size_t rowBytes = 0;
};

bool ReadHeader(png_structp png, png_infop info, std::FILE *file, PngHeader &header)
{
    // Any png_error raised by the calls below lands here.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    // The product is taken in 64 bits before any row memory is allocated. For example, 5000 x 4000
    // = 20,000,000 is above 16,777,216 and is refused.
    if (uint64_t { header.width } * header.height > kMaxSourcePixels)
        png_error(png, kTooManyPixels);
    header.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (header.indexed) {
        // Indexes of 1, 2 or 4 bits become one byte each, unchanged.
        png_set_packing(png);
        png_colorp colours = nullptr;
        png_get_PLTE(png, info, &colours, &header.paletteCount);
        std::memcpy(header.palette, colours, sizeof(png_color) * static_cast<size_t>(header.paletteCount));
        png_bytep alpha = nullptr;
        if (png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_get_tRNS(png, info, &alpha, &header.alphaCount, nullptr);
            std::memcpy(header.alpha, alpha, static_cast<size_t>(header.alphaCount));
        }
    } else {
        // Together these turn every non-palette pixel into 8-bit red, green, blue and alpha. Low
        // bit depths and tRNS are expanded, 16-bit channels are cut to 8, grey becomes RGB, and an
        // opaque alpha is added where the file has none.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Lets png_read_image deliver interlaced images as finished rows in order.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header.rowBytes = png_get_rowbytes(png, info);
    // Confirms the transforms gave 1 byte per pixel for indexes or 4 for colour. For example,
    // width 100 in colour needs 400 bytes.
    if (header.rowBytes != size_t { header.width } * (header.indexed ? 1 : 4))
        png_error(png, "an unexpected pixel layout");
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

bool ReadOpened(std::FILE *file, PngPicture &picture, std::string &reason)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The header is created here, outside the setjmp frames, so a longjmp that ends inside
    // ReadHeader leaves this object intact.
    auto header = std::make_unique<PngHeader>();
    bool read = png && info && ReadHeader(png, info, file, *header);
    if (read) {
        picture.width = header->width;
        picture.height = header->height;
        picture.indexed = header->indexed;
        for (int i = 0; i < header->paletteCount; ++i)
            picture.palette.push_back({ header->palette[i].red, header->palette[i].green, header->palette[i].blue,
                static_cast<uint8_t>(i < header->alphaCount ? header->alpha[i] : 255) });
        // The row pointers point into `picture.pixels`, so libpng decodes straight into the
        // result.
        picture.pixels.resize(header->rowBytes * header->height);
        std::vector<png_bytep> rows(header->height);
        for (png_uint_32 y = 0; y < header->height; ++y)
            rows[y] = picture.pixels.data() + y * header->rowBytes;
        read = ReadRows(png, rows.data());
    }
    // Runs on success and failure alike.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) {
        // An empty reason means libpng never reported an error, so the read or info struct could
        // not be created.
        if (reason.empty())
            reason = "libpng could not be set up";
        return false;
    }
    return true;
}

bool WriteRows(png_structp png, png_infop info, std::FILE *file, png_uint_32 width, png_uint_32 height,
    const png_color *colours, int colourCount, const png_byte *alpha, int alphaCount, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    // Always 8 bits per index, one byte per pixel, whatever the palette size.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, colourCount);
    // The transparency chunk is written only when some entry has alpha below 255.
    if (alphaCount > 0)
        png_set_tRNS(png, info, alpha, alphaCount, nullptr);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool IsPngSignature(const uint8_t *start, size_t size)
{
    static const uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    return size >= 8 && std::memcmp(start, kSignature, 8) == 0;
}

bool ReadPng(const std::string &path, PngPicture &picture, std::string &reason)
{
    // Cleared first so nothing from a previous picture remains.
    picture = {};
    reason.clear();
    FileCloser file { std::fopen(path.c_str(), "rb") };
    if (!file.file) {
        reason = "cannot be opened";
        return false;
    }
    return ReadOpened(file.file, picture, reason);
}

bool WriteIndexedPng(const std::string &path, uint32_t width, uint32_t height, const std::vector<uint8_t> &indexes,
    const std::vector<Rgba> &palette, std::string &reason)
{
    reason.clear();
    // Also refuses an index count other than width x height, before the file is created.
    if (palette.empty() || palette.size() > 256 || indexes.size() != size_t { width } * height) {
        reason = "a palette PNG needs 1 to 256 colours";
        return false;
    }
    FileCloser file { std::fopen(path.c_str(), "wb") };
    if (!file.file) {
        reason = "cannot be written";
        return false;
    }
    std::vector<png_color> colours(palette.size());
    std::vector<png_byte> alpha;
    for (size_t i = 0; i < palette.size(); ++i) {
        colours[i] = { palette[i][0], palette[i][1], palette[i][2] };
        // The alpha list grows up to the last entry below 255, with skipped entries filled at 255.
        // Trailing opaque entries are left out. For example, alphas 255,0,255,128,255 give four
        // tRNS bytes: 255,0,255,128.
        if (palette[i][3] != 255)
            alpha.resize(i + 1, 255);
        if (i < alpha.size())
            alpha[i] = palette[i][3];
    }
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(indexes.data() + size_t { y } * width);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = png && info
        && WriteRows(png, info, file.file, width, height, colours.data(), static_cast<int>(colours.size()),
            alpha.data(), static_cast<int>(alpha.size()), rows.data());
    png_destroy_write_struct(&png, &info);
    if (!written) {
        if (reason.empty())
            reason = "libpng could not be set up";
        return false;
    }
    // A full disk may show only when the last bytes leave the buffer, at the close.
    const bool flushed = std::fflush(file.file) == 0;
    const bool closed = std::fclose(file.file) == 0;
    // Cleared so FileCloser does not close the file a second time.
    file.file = nullptr;
    if (!flushed || !closed) {
        reason = std::string("cannot be written: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace tarn
