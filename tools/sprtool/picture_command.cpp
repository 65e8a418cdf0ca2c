// picture_command.cpp -- sprtool picture: one picture file as the engine decodes it
#include "formats/checksum.h"
#include "tools/sprtool/commands.h"
#include "tools/sprtool/picture_file.h"

#include <cstdio>

namespace tarn {

namespace {

// Writes eight zero-padded lowercase hex digits. The 9-byte buffer holds them and the terminator.
std::string Hex32(uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

} // namespace

int RunPicture(const std::string &picturePath, std::ostream &out, std::ostream &err)
{
    PictureFile picture;
    if (!LoadPictureFile(picturePath, picture)) {
        err << "sprtool: " << picturePath << ": " << DescribePictureError(picture.error) << "\n";
        return kExitRefused;
    }
    const Image &image = picture.image;
    // The pixel CRC covers only the visible columns, so a PCX padding column does not change it.
    // The palette CRC length comes from PaletteBytes and is 0 for 24 bits. `unsigned` makes the
    // bit count print as a number rather than a character.
    out << "file " << picturePath << "\n"
        << "format " << (picture.gif ? "gif" : "pcx") << "\n"
        << "width " << image.width << "\n"
        << "visible_width " << picture.visibleWidth << "\n"
        << "height " << image.height << "\n"
        << "bits " << unsigned { image.bitsPerPixel } << "\n"
        << "pixels_crc32 " << Hex32(VisiblePixelsCrc(image, picture.visibleWidth)) << "\n"
        << "palette_crc32 " << Hex32(Crc32(image.palette, PaletteBytes(image, picture.gif))) << "\n";
    return kExitDone;
}

} // namespace tarn
