// xm_writer_test.cpp -- the .xm writer lays out header, patterns, instruments and samples
#include "formats/xm_writer.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// These are little-endian readers, and U32 joins two U16 reads.
uint32_t U16(const std::vector<uint8_t> &b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t> &b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

TEST(XmWriter, HeaderFieldsStandAtTheirOffsets)
{
    XmModuleSpec module;
    module.name = "tarn";
    module.channels = 6;
    module.speed = 5;
    module.bpm = 140;
    module.restart = 1;
    module.orders = { 0, 0, 0 };
    module.patterns.resize(1);
    const std::vector<uint8_t> bytes = WriteXm(module);
    ASSERT_GE(bytes.size(), 336u + 9);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
    EXPECT_EQ(bytes[37], 0x1A);
    // The header size counts from offset 60, so 60 + 276 puts the first pattern at 336, the offset
    // the other tests read from.
    EXPECT_EQ(U32(bytes, 60), 276u);
    const uint32_t expected[][2]
        = { { 64, 3 }, { 66, 1 }, { 68, 6 }, { 70, 1 }, { 72, 0 }, { 74, 1 }, { 76, 5 }, { 78, 140 } };
    for (const auto &e : expected)
        EXPECT_EQ(U16(bytes, e[0]), e[1]) << "offset " << e[0];
    // An all-empty pattern is stored without data.
    EXPECT_EQ(U16(bytes, 336 + 5), 64u);
    EXPECT_EQ(U16(bytes, 336 + 7), 0u);
    EXPECT_EQ(bytes.size(), 336u + 9);
}

TEST(XmWriter, CellsArePackedByMaskOrStoredWhole)
{
    XmModuleSpec module;
    module.channels = 4;
    module.orders = { 0 };
    module.patterns.resize(1);
    module.patterns[0].rows = 1;
    // Cell takes pattern, row and channel, so with 4 channels this row packs as channel 0 through
    // channel 3 in order.
    module.Cell(0, 0, 1) = { XmNote(4, 0), 1, 0, 0, 0 };
    module.Cell(0, 0, 3) = { XmNote(4, 0), 2, 0x40, 0x0A, 0x0F };
    const std::vector<uint8_t> bytes = WriteXm(module);
    const std::vector<uint8_t> packed(bytes.begin() + 336 + 9, bytes.end());
    // Empty channels become a lone 0x80. Channel 1, with only a note (49) and an instrument, gets
    // mask 0x83. Channel 3, with all five fields, is stored whole with no mask byte, its note 49
    // having the top bit clear.
    const std::vector<uint8_t> expected { 0x80, 0x83, 49, 1, 0x80, 49, 2, 0x40, 0x0A, 0x0F };
    EXPECT_EQ(U16(bytes, 336 + 7), expected.size());
    EXPECT_EQ(packed, expected);
}

TEST(XmWriter, InstrumentsCarryHeadersAndDeltaCodedSamples)
{
    XmModuleSpec module;
    // An instrument without samples is written as a 29-byte header and nothing else, which is why
    // the second instrument starts at 336 + 29.
    module.instruments.resize(2); // the first has no samples
    XmSampleSpec sample;
    sample.sixteenBit = true;
    sample.data = { 100, -100, 32767 };
    sample.loopType = 2;
    sample.loopStart = 1;
    sample.loopLength = 2;
    module.instruments[1].samples = { sample };
    const std::vector<uint8_t> bytes = WriteXm(module);
    EXPECT_EQ(U32(bytes, 336), 29u);
    const size_t second = 336 + 29;
    EXPECT_EQ(U32(bytes, second), 263u);
    // The sample count sits at +27 of the 263-byte header that an instrument with samples gets,
    // and the 40-byte sample header follows it.
    EXPECT_EQ(U16(bytes, second + 27), 1u);
    const size_t header = second + 263;
    EXPECT_EQ(U32(bytes, header), 6u); // bytes, not samples
    EXPECT_EQ(U32(bytes, header + 4), 2u);
    EXPECT_EQ(U32(bytes, header + 8), 4u);
    // The type byte combines the 16-bit flag 0x10 with loop type 2. Length 6, loop start 2 and
    // loop length 4 are the sample figures doubled into bytes.
    EXPECT_EQ(bytes[header + 14], 0x12);
    const size_t data = header + 40;
    ASSERT_EQ(bytes.size(), data + 6);
    EXPECT_EQ(static_cast<int16_t>(U16(bytes, data)), 100);
    // The samples are delta-coded: -100 - 100 = -200, and 32767 - (-100) = 32867, which overflows
    // int16, so the last value is compared as its 16-bit pattern.
    EXPECT_EQ(static_cast<int16_t>(U16(bytes, data + 2)), -200);
    EXPECT_EQ(static_cast<uint16_t>(U16(bytes, data + 4)), static_cast<uint16_t>(32767 + 100));
}

} // namespace
} // namespace tarn
