// sprite_bank_error.h -- why a sprite bank, or part of it, was refused, kept for the caller to print
#pragma once

#include <cstdint>

namespace tarn {

enum class SpriteBankError : uint8_t {
    None,
    CannotOpen, // the .SPR file could not be opened for reading
    ShortRead, // a file gave fewer bytes than its size
    OutOfMemory, // a file, table or array could not be allocated
    NameTooLong, // the bank's file name (without its folder) is longer than 63 characters
    BadOffsetTable, // the first offset is below 4 or beyond the end of the file
    FrameOutsideFile, // a frame record, or its pixel data, runs past the end of the file
    BadRunLength, // a run-length stream whose counts do not cover exactly width x height cells
    BadPictureName, // a picture name that is empty, too long, unterminated or not a plain file name
    TooManyPictures, // more than 64 picture slots: the later picture frames are not drawn
    PictureRefused, // a picture could not be decoded or made into a surface
    NoPaletteFile, // the .PAL file could not be opened or read
    BadPalette, // a palette record lies outside the .PAL file
    PaletteOutOfRange, // a frame names a palette number at or beyond the number of palettes
};

// One line for a message, such as "a run-length stream does not cover its frame".
const char *DescribeSpriteBankError(SpriteBankError error);

} // namespace tarn
