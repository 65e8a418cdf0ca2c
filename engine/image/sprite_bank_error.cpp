// sprite_bank_error.cpp -- the messages of the sprite bank's refusal reasons
#include "engine/image/sprite_bank_error.h"

namespace tarn {

// Maps each refusal reason to a fixed message held in a string literal, so the pointer stays valid
// for the whole program and the caller never frees it.
const char *DescribeSpriteBankError(SpriteBankError error)
{
    // There is no default label, so any value not named by a case leaves the switch and reaches
    // the fallback return below.
    switch (error) {
    case SpriteBankError::None:
        return "no error";
    case SpriteBankError::CannotOpen:
        return "the sprite bank file cannot be opened";
    case SpriteBankError::ShortRead:
        return "a file was shorter than its size";
    case SpriteBankError::OutOfMemory:
        return "out of memory while loading the sprite bank";
    // The 63 here repeats kMaxSpriteFileName and has to be changed along with it.
    case SpriteBankError::NameTooLong:
        return "the sprite bank's file name is longer than 63 characters";
    case SpriteBankError::BadOffsetTable:
        return "the frame offset table is malformed";
    case SpriteBankError::FrameOutsideFile:
        return "a frame record runs past the end of the file";
    case SpriteBankError::BadRunLength:
        return "a run-length stream does not cover its frame exactly";
    case SpriteBankError::BadPictureName:
        return "a picture name is not a plain file name of at most 63 characters";
    // The 64 here repeats kMaxPictures and has to be changed along with it.
    case SpriteBankError::TooManyPictures:
        return "the bank names more than 64 pictures";
    case SpriteBankError::PictureRefused:
        return "a picture could not be loaded or made into a surface";
    case SpriteBankError::NoPaletteFile:
        return "the palette file cannot be read";
    case SpriteBankError::BadPalette:
        return "a palette record lies outside the palette file";
    case SpriteBankError::PaletteOutOfRange:
        return "a frame names a palette the palette file does not have";
    }
    // Reached by a value outside the enumerators, such as 200 cast from a uint8_t to
    // SpriteBankError.
    return "unknown sprite bank error";
}

} // namespace tarn
