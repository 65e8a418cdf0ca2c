// picture_error.h -- why a picture file was refused, kept for the caller to print
#pragma once

#include <cstdint>

namespace tarn {

enum class PictureError : uint8_t {
    None,
    CannotOpen, // the file could not be opened for reading
    NotAPicture, // neither the GIF nor the PCX reader recognised the file
    NotGif, // no GIF signature; the position was put back
    GifTruncatedHeader, // the file ends inside the signature or the logical screen descriptor
    GifNoImage, // a trailer, an unknown block or the end of the file before any image descriptor
    GifInterlaced, // the first image is interlaced
    GifBadCodeSize, // an LZW minimum code size of 0 or of 12 and above
    NotPcx, // no PCX manufacturer byte (10); the position was put back
    PcxTruncatedHeader, // fewer than 128 header bytes; the position was put back
    PcxUnsupported, // not version 5, run-length coded, 8 bits per plane; the position was put back
    PcxBadPlanes, // neither 1 nor 3 planes; the position was put back
    PcxNoPalette, // no 0x0C marker after the pixels of a 256-colour picture
    BadSize, // more pixels than the reader's limit (16384 x 16384 in the program), or a bottom edge above the top edge
    OutOfMemory, // a pixel buffer or palette could not be allocated
};

// One line for a message, such as "interlaced GIF images are not supported".
const char *DescribePictureError(PictureError error);

// Stores `error` where the caller asked for it (`where` may be null) and gives 0, the readers'
// result for a refused file.
inline int RefusePicture(PictureError *where, PictureError error)
{
    if (where)
        *where = error;
    return 0;
}

} // namespace tarn
