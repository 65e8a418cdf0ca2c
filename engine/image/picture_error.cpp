// picture_error.cpp -- the messages for refused picture files
#include "engine/image/picture_error.h"

namespace tarn {

// Gives a string literal for each reason. Literals live for the whole program, so callers can keep
// or print the pointer and never free it.
const char *DescribePictureError(PictureError error)
{
    // Each enumerator of PictureError has its own case returning its own text. A reason added to
    // the enum needs a line here, or it falls through to the generic text at the end.
    switch (error) {
    case PictureError::None:
        return "no error";
    case PictureError::CannotOpen:
        return "the picture file cannot be opened";
    case PictureError::NotAPicture:
        return "neither a GIF nor a PCX picture";
    case PictureError::NotGif:
        return "not a GIF file (no GIF signature)";
    case PictureError::GifTruncatedHeader:
        return "GIF file ends inside its header";
    case PictureError::GifNoImage:
        return "GIF file has no image descriptor";
    case PictureError::GifInterlaced:
        return "interlaced GIF images are not supported";
    case PictureError::GifBadCodeSize:
        return "GIF image has an LZW minimum code size outside 1..11";
    case PictureError::NotPcx:
        return "not a PCX file (manufacturer byte is not 10)";
    case PictureError::PcxTruncatedHeader:
        return "PCX file ends inside its 128-byte header";
    case PictureError::PcxUnsupported:
        return "PCX picture is not version 5 with run-length coding and 8 bits per plane";
    case PictureError::PcxBadPlanes:
        return "PCX picture has neither 1 nor 3 planes";
    case PictureError::PcxNoPalette:
        return "PCX picture has no 256-colour palette marker after its pixels";
    case PictureError::BadSize:
        return "picture size out of range (more than 16384 x 16384 pixels)";
    case PictureError::OutOfMemory:
        return "not enough memory for the picture";
    }
    // Reached only by a value outside the named enumerators, such as a stray byte cast to
    // PictureError, because every named value returns inside the switch.
    return "unknown picture error";
}

} // namespace tarn
