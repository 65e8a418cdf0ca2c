// xm_error.h -- why a module file was refused, kept for the caller to print
#pragma once

#include <cstdint>

namespace tarn {

enum class XmError : uint8_t {
    None,
    CannotOpen, // the file could not be opened for reading
    Truncated, // the file ends inside a header, a pattern or sample data
    NoOrders, // a song length of 0
    TooManyOrders, // a song length above 256
    TooManyChannels, // more than 128 channels
    TooManyInstruments, // more than 256 instruments
    TooManySamples, // more than 16 samples in an instrument
    TooManyEnvelopePoints, // more than 12 points in an envelope
    PatternTooLarge, // packed pattern data above 10240 bytes
    EmptyPatternTooLong, // a pattern stored without data with more than 64 rows
    TooManyRows, // a pattern of more than 256 rows
    LoopOutsideSample, // a sample loop reaching past the sample's end
    ZeroTempo, // a default tempo of 0
    HeaderTooShort, // a pattern or instrument header shorter than the part that is read
    OrdersOutsideHeader, // a module header size too small to hold the song's order list
    OutOfMemory,
};

// One line for a message, such as "module has more than 128 channels".
const char *DescribeXmError(XmError error);

} // namespace tarn
