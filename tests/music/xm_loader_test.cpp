// xm_loader_test.cpp -- the loader's layout: header fields, converted rows, instruments, decoded
// and loop-prepared samples, and the refusals that keep a bad file from reaching the player
#include "tests/music/xm_fixture.h"

#include <cstring>

namespace tarn {
namespace {

using XmLoader = XmFixture;

// The converted bytes of pattern `p`.
std::vector<uint8_t> Rows(const XmModule &module, uint32_t p)
{
    // Copies dataSize converted bytes so a test can compare the pattern whole.
    const XmPattern &pattern = module.patterns[p];
    return std::vector<uint8_t>(pattern.data, pattern.data + pattern.dataSize);
}

TEST_F(XmLoader, IdTextAndVersionAreNotExamined)
{
    XmModuleSpec song = OneInstrument();
    song.name = "theme";
    std::vector<uint8_t> file = WriteXm(song);
    // Seventeen bytes of text overwrite the start of the ID field, and bytes 58 and 59 hold the
    // version; the load still succeeds.
    std::memcpy(file.data(), "Not a module at all", 17);
    file[58] = 0x99; // version
    file[59] = 0x77;
    MemorySource source(file.data(), file.size());
    ASSERT_EQ(XmLoad(source, module), 1);
    // Names read back padded with spaces to 20 characters.
    EXPECT_STREQ(module.songName.data(), "theme               ");
    EXPECT_STREQ(module.trackerName.data(), "tarnholme           ");
    EXPECT_EQ(module.channelCount, 2u);
    EXPECT_EQ(module.speed, 6u);
    EXPECT_EQ(module.bpm, 125u);
    EXPECT_EQ(module.globalVolume.load(), 64u);
    ASSERT_NE(module.instruments[0], nullptr);
}

TEST_F(XmLoader, OnlyFlagBitZeroSelectsLinearPeriods)
{
    for (uint16_t flags : { 0x0000, 0x0001, 0xFFFE, 0xFFFF }) {
        std::vector<uint8_t> file = WriteXm(OneInstrument());
        // Bytes 74 and 75 hold the flags word, low byte first. 0xFFFE has every bit but bit 0 set
        // and still gives modeFlags 0.
        file[74] = static_cast<uint8_t>(flags);
        file[75] = static_cast<uint8_t>(flags >> 8);
        MemorySource source(file.data(), file.size());
        ASSERT_EQ(XmLoad(source, module), 1);
        EXPECT_EQ(module.modeFlags, (flags & 1) ? XM_LINEAR : 0) << flags;
        // headerFlags keeps the whole word, while modeFlags takes only bit 0.
        EXPECT_EQ(module.headerFlags, flags);
    }
}

TEST_F(XmLoader, RowsConvertToMarkersCellsAndEnds)
{
    XmModuleSpec song;
    song.channels = 4;
    song.orders = { 0 };
    song.patterns.resize(1);
    song.patterns[0].rows = 4;
    song.Cell(0, 0, 2) = { 49, 0, 0, 0, 0 }; // only channel 2
    song.Cell(0, 1, 0) = { 50, 0, 0, 0, 0 }; // channels 0 and 3
    song.Cell(0, 1, 3) = { 51, 0, 0, 0, 0 };
    song.Cell(0, 2, 1) = { 52, 1, 0x40, 0x0C, 0x20 }; // every field: stored unpacked
    // row 3 stays empty
    ASSERT_TRUE(Load(song));
    // Each row is a run of cells. A cell is a byte of 0x80 plus field bits (0x81 for the note
    // only, 0x9F for all five fields) followed by those fields. A channel number byte comes before
    // a cell whose channel is not the next one, and 0x00 ends a row that stops before the last
    // channel.
    const std::vector<uint8_t> expected {
        0x02, 0x81, 49, 0x00, // row 0
        0x81, 50, 0x03, 0x81, 51, // row 1: no terminator after the last channel's entry
        0x01, 0x9F, 52, 1, 0x40, 0x0C, 0x20, 0x00, // row 2: the unpacked cell is 0x9F and five bytes
        0x00, // row 3
    };
    EXPECT_EQ(Rows(module, 0), expected);
}

TEST_F(XmLoader, UnpackedCellsNeedMoreThanFiveBytesPerCell)
{
    // Every cell stored unpacked converts to six bytes: more than rows × channels × 5.
    XmModuleSpec song;
    song.channels = 8;
    song.orders = { 0 };
    song.patterns.resize(1);
    song.patterns[0].rows = 64;
    for (uint16_t row = 0; row < 64; ++row)
        for (uint16_t c = 0; c < 8; ++c)
            song.Cell(0, row, c) = { 49, 1, 0x30, 0x0A, 0x01 };
    ASSERT_TRUE(Load(song));
    // 64 rows × 8 channels × 6 bytes = 3072, where five bytes a cell would give only 2560.
    EXPECT_EQ(module.patterns[0].dataSize, 64u * 8 * 6);
}

TEST_F(XmLoader, RowsBeyondThePackedDataAreEmpty)
{
    XmModuleSpec song = OneInstrument();
    song.Cell(0, 0, 0) = { 49, 1, 0, 0, 0 };
    std::vector<uint8_t> file = WriteXm(song);
    // The first pattern header starts at 336, after the 60-byte start and the 276-byte header. Its
    // bytes 5 and 6 hold the row count, here 0x0100 = 256.
    file[336 + 5] = 0; // 256 rows declared, 16 stored
    file[336 + 6] = 1;
    MemorySource source(file.data(), file.size());
    ASSERT_EQ(XmLoad(source, module), 1);
    const std::vector<uint8_t> rows = Rows(module, 0);
    // Row 0 converts to 4 bytes: a cell byte, the note and the instrument, then 0x00 because
    // channel 1 is empty. Each of the other 255 rows converts to a single 0x00.
    ASSERT_EQ(rows.size(), 4u + 255u);
    EXPECT_EQ(rows[3], 0x00);
    EXPECT_EQ(rows.back(), 0x00);
}

TEST_F(XmLoader, PatternWithoutDataSharesTheEmptyBlock)
{
    XmModuleSpec song = OneInstrument();
    song.patterns.resize(2);
    song.patterns[1].rows = 32; // all empty, stored with packed size 0
    song.Cell(0, 0, 0) = { 49, 1, 0, 0, 0 };
    ASSERT_TRUE(Load(song));
    // An empty pattern stored with packed size 0 points at the shared block instead of its own
    // allocation. It has dataSize 0 but keeps its 32 rows.
    EXPECT_EQ(module.patterns[1].data, XmEmptyPattern());
    EXPECT_EQ(module.patterns[1].dataSize, 0u);
    EXPECT_EQ(module.patterns[1].rowCount, 32u);
    EXPECT_NE(module.patterns[0].data, XmEmptyPattern());
    XmFree(module);
    XmFree(module); // twice is harmless, and the shared block stays
    EXPECT_EQ(module.patterns, nullptr);
    ASSERT_NE(XmEmptyPattern(), nullptr);
    // The shared block still reads 0 at index 63: one end byte per row for 64 rows.
    EXPECT_EQ(XmEmptyPattern()[63], 0);
}

TEST_F(XmLoader, InstrumentWithoutSamplesSkipsItsHeaderAndStaysNull)
{
    XmModuleSpec song = OneInstrument();
    XmInstrumentSpec silent;
    silent.name = "silent";
    song.instruments.insert(song.instruments.begin(), silent);
    std::vector<uint8_t> file = WriteXm(song);
    // Give the empty instrument 11 bytes beyond its 29: the loader must step over exactly those.
    const size_t at = 336 + 9 + (file[336 + 7] | file[336 + 8] << 8);
    ASSERT_EQ(file[at], 29);
    file[at] = 40;
    // Eleven 0xEE bytes go after the 29 bytes the loader reads, matching the size 40 written just
    // above.
    file.insert(file.begin() + long(at + 29), 11, 0xEE);
    MemorySource source(file.data(), file.size());
    ASSERT_EQ(XmLoad(source, module), 1);
    // With no samples the first instrument stays null, and the next one is read from right after
    // those 40 bytes.
    EXPECT_EQ(module.instruments[0], nullptr);
    ASSERT_NE(module.instruments[1], nullptr);
    EXPECT_STREQ(module.instruments[1]->name.data(), "square");
    EXPECT_EQ(module.instruments[1]->samples[0]->length, 1000u);
}

TEST_F(XmLoader, InstrumentFieldsAndEnvelopes)
{
    XmModuleSpec song = OneInstrument();
    XmInstrumentSpec &instrument = song.instruments[0];
    instrument.sampleMap[95] = 0;
    // The three trailing fields read back as volumeSustain 1, volumeLoopEnd 2 and volumeType 7.
    instrument.volumeEnvelope = { { { 0, 64 }, { 10, 32 }, { 20, 0 } }, 1, 0, 2, 7 };
    instrument.panningEnvelope = { { { 0, 0 }, { 5, 64 } }, 0, 0, 1, 1 };
    instrument.vibratoType = 2;
    instrument.vibratoSweep = 3;
    instrument.vibratoDepth = 4;
    instrument.vibratoRate = 5;
    instrument.fadeout = 0x1234;
    ASSERT_TRUE(Load(song));
    const XmInstrument &loaded = *module.instruments[0];
    EXPECT_EQ(loaded.sampleCount, 1u);
    EXPECT_EQ(loaded.volumePoints, 3);
    EXPECT_EQ(loaded.volumeEnvelope[1].tick, 10);
    EXPECT_EQ(loaded.volumeEnvelope[1].value, 32);
    EXPECT_EQ(loaded.volumeEnvelope[3].tick, 0); // beyond the count
    EXPECT_EQ(loaded.panningEnvelope[1].value, 64);
    EXPECT_EQ(loaded.volumeSustain, 1);
    EXPECT_EQ(loaded.volumeLoopEnd, 2);
    EXPECT_EQ(loaded.volumeType, 7);
    EXPECT_EQ(loaded.panningType, 1);
    EXPECT_EQ(loaded.vibratoType, 2);
    EXPECT_EQ(loaded.vibratoSweep, 3);
    EXPECT_EQ(loaded.vibratoDepth, 4);
    EXPECT_EQ(loaded.vibratoRate, 5);
    EXPECT_EQ(loaded.fadeout, 0x1234);
    // Index 95 of the written map reads back at index 96 of the loaded one.
    EXPECT_EQ(loaded.sampleMap[96], 0);
    const XmSample &sample = *loaded.samples[0];
    EXPECT_EQ(sample.volume, 48);
    EXPECT_EQ(sample.pan, 100);
    EXPECT_EQ(sample.loopStart, 0u);
    // loopLast is the loop's last byte: 0 + 1000 - 1 = 999.
    EXPECT_EQ(sample.loopLast, 999u);
    EXPECT_EQ(sample.type, LOOP_FORWARD);
}

// The mixing routines find the sample after a loop's last one inside the loop: the loader leaves
// every sample of the loop as the file has it.
TEST_F(XmLoader, EightBitDataDecodesAndKeepsItsLoopSamples)
{
    XmModuleSpec song = OneInstrument();
    XmSampleSpec &sample = song.instruments[0].samples[0];
    sample.data.resize(200);
    for (size_t i = 0; i < sample.data.size(); ++i)
        sample.data[i] = static_cast<int16_t>((int(i) * 37) % 200 - 100);
    sample.loopStart = 100;
    sample.loopLength = 50;
    ASSERT_TRUE(Load(song));
    const XmSample &loaded = *module.instruments[0]->samples[0];
    const int8_t *data = reinterpret_cast<const int8_t *>(loaded.data.get());
    EXPECT_EQ(data[0], sample.data[0]); // delta decoding gives back the values
    EXPECT_EQ(data[10], sample.data[10]);
    // Bytes 98 to 151 span both edges of the loop, 100 to 149, and each is still as written.
    for (size_t i = 98; i < 152; ++i)
        EXPECT_EQ(data[i], sample.data[i]) << i;
    EXPECT_EQ(data[200], 0); // the appended zero sample
}

TEST_F(XmLoader, SixteenBitDataDecodesAndShortLoopsPlayOnce)
{
    struct Case {
        uint32_t loopSamples;
        uint8_t expectedType;
    };
    // 5 samples are 10 bytes: below 12, switched off; 6 samples are 12 bytes: kept.
    for (const Case c : { Case { 5, SAMPLE_16BIT }, Case { 6, SAMPLE_16BIT | LOOP_PINGPONG } }) {
        XmModuleSpec song = OneInstrument();
        XmSampleSpec &sample = song.instruments[0].samples[0];
        sample.sixteenBit = true;
        // Ten 16-bit samples, so length reads back as 20 bytes.
        sample.data = { 1000, -20000, 32767, -32768, 5, 6, 7, 8, 9, 10 };
        sample.loopType = 2;
        sample.loopStart = 2;
        sample.loopLength = c.loopSamples;
        ASSERT_TRUE(Load(song));
        const XmSample &loaded = *module.instruments[0]->samples[0];
        EXPECT_EQ(loaded.type, c.expectedType) << c.loopSamples;
        EXPECT_EQ(loaded.length, 20u);
        // Eleven values: the ten written and the zero sample appended after them.
        int16_t values[11];
        std::memcpy(values, loaded.data.get(), sizeof values);
        EXPECT_EQ(values[1], -20000);
        EXPECT_EQ(values[3], -32768);
        EXPECT_EQ(values[6], 7); // the loop's last two samples are left as they are
        EXPECT_EQ(values[7], 8);
        EXPECT_EQ(values[10], 0);
    }
}

TEST_F(XmLoader, ZeroLengthSampleHasNoDataAndZeroFields)
{
    XmModuleSpec song = OneInstrument();
    XmSampleSpec empty;
    empty.volume = 40;
    // Volume 40 and relative note 12 are set here, yet a sample of length 0 reads back with both
    // at 0.
    empty.relativeNote = 12;
    song.instruments[0].samples.push_back(empty);
    ASSERT_TRUE(Load(song));
    const XmSample &loaded = *module.instruments[0]->samples[1];
    EXPECT_EQ(loaded.length, 0u);
    EXPECT_EQ(loaded.data, nullptr);
    EXPECT_EQ(loaded.volume, 0);
    EXPECT_EQ(loaded.relativeNote, 0);
}

// A file that breaks a limit the layout relies on is refused with its reason, leaving the module
// empty.
TEST_F(XmLoader, LimitsAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> good = WriteXm(OneInstrument());
    const size_t pattern = 336;
    // The instrument header starts after the 9-byte pattern header and its packed data, and its
    // sample header starts 263 bytes later.
    const size_t instrument = pattern + 9 + (good[pattern + 7] | good[pattern + 8] << 8);
    const size_t sampleHeader = instrument + 263;
    struct Case {
        const char *name;
        size_t offset;
        std::vector<uint8_t> bytes;
        XmError error;
    };
    // Offsets 64, 68, 72 and 78 hold song length, channels, instruments and tempo. 257 rows is one
    // more than the 256 that RowsBeyondThePackedDataAreEmpty loads.
    const Case cases[] = {
        { "song length 0", 64, { 0, 0 }, XmError::NoOrders },
        { "song length 257", 64, { 1, 1 }, XmError::TooManyOrders },
        { "129 channels", 68, { 129, 0 }, XmError::TooManyChannels },
        { "257 instruments", 72, { 1, 1 }, XmError::TooManyInstruments },
        { "tempo 0", 78, { 0, 0 }, XmError::ZeroTempo },
        { "pattern header of 8 bytes", pattern, { 8 }, XmError::HeaderTooShort },
        { "packed size 10241", pattern + 7, { 0x01, 0x28 }, XmError::PatternTooLarge },
        { "257 rows", pattern + 5, { 0x01, 0x01 }, XmError::TooManyRows },
        { "instrument header of 28 bytes", instrument, { 28, 0 }, XmError::HeaderTooShort },
        { "instrument header of 242 bytes", instrument, { 242, 0 }, XmError::HeaderTooShort },
        { "17 samples", instrument + 27, { 17 }, XmError::TooManySamples },
        { "13 volume points", instrument + 225, { 13 }, XmError::TooManyEnvelopePoints },
        { "13 panning points", instrument + 226, { 13 }, XmError::TooManyEnvelopePoints },
        { "loop past the end", sampleHeader + 4, { 1 }, XmError::LoopOutsideSample },
        { "sample longer than the file", sampleHeader, { 0xE9, 0x03, 0, 0x10 }, XmError::Truncated },
    };
    // Each case patches one field of a good file. A loop start of 1 with the 1000-byte loop ends
    // past the 1000-byte sample, and a length of 0x100003E9 bytes is far beyond the file.
    for (const Case &c : cases) {
        std::vector<uint8_t> file = good;
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + long(c.offset));
        MemorySource source(file.data(), file.size());
        XmError error = XmError::None;
        EXPECT_EQ(XmLoad(source, module, &error), 0) << c.name;
        EXPECT_EQ(error, c.error) << c.name << ": " << DescribeXmError(error);
        // A refused load leaves orders and the first instrument null.
        EXPECT_EQ(module.orders, nullptr) << c.name;
        EXPECT_EQ(module.instruments[0], nullptr) << c.name;
    }
}

// The header size field says where the patterns start: a longer header is skipped and a shorter
// one ends with the orders the song uses; one too short for them, or longer than the file, is
// refused as the header it is.
TEST_F(XmLoader, TheHeaderSizeFieldPlacesTheFirstPattern)
{
    XmModuleSpec song = OneInstrument();
    song.orders = { 0, 0, 0 };
    const std::vector<uint8_t> good = WriteXm(song);
    // `size` in the field, with the order list cut to `orders` bytes and `extra` bytes after it.
    const auto withHeader = [&](uint32_t size, size_t orders, size_t extra) {
        // The first 80 bytes are the 60-byte start plus the 20 fixed header bytes before the order
        // list. A size of 20 + n therefore covers n orders: 276 covers 256, 23 covers the song's
        // three, and 22 only two.
        std::vector<uint8_t> file(good.begin(), good.begin() + 80 + long(orders));
        file.resize(file.size() + extra, 0xEE);
        // Offset 336 is where the patterns start after the original 276-byte header.
        file.insert(file.end(), good.begin() + 336, good.end());
        // The size field sits at offset 60, and memcpy writes it in host byte order.
        std::memcpy(file.data() + 60, &size, 4);
        return file;
    };
    const struct {
        const char *name;
        std::vector<uint8_t> file;
        XmError error;
    } cases[] = {
        { "the usual 276", withHeader(276, 256, 0), XmError::None },
        { "16 bytes more", withHeader(292, 256, 16), XmError::None },
        { "the three orders only", withHeader(23, 3, 0), XmError::None },
        { "one order short", withHeader(22, 2, 0), XmError::OrdersOutsideHeader },
        { "past the file's end", withHeader(0xFFFFFFF0u, 256, 0), XmError::Truncated },
    };
    for (const auto &c : cases) {
        MemorySource source(c.file.data(), c.file.size());
        XmError error = XmError::None;
        EXPECT_EQ(XmLoad(source, module, &error), c.error == XmError::None ? 1 : 0) << c.name;
        EXPECT_EQ(error, c.error) << c.name << ": " << DescribeXmError(error);
        if (c.error != XmError::None)
            continue;
        EXPECT_EQ(module.songLength, 3u) << c.name;
        EXPECT_EQ(module.patterns[0].rowCount, song.patterns[0].rows) << c.name;
        ASSERT_NE(module.instruments[0], nullptr) << c.name;
    }
    // The message for OrdersOutsideHeader names the module header size field.
    EXPECT_NE(std::string(DescribeXmError(XmError::OrdersOutsideHeader)).find("module header size"), std::string::npos);
}

TEST_F(XmLoader, EmptyPatternLongerThanTheSharedBlockIsRefused)
{
    XmModuleSpec song = OneInstrument();
    song.patterns[0].storeEmptyAsNoData = true;
    // 64 empty rows fit the shared block and 65 do not.
    for (uint16_t rows : { 64, 65 }) {
        song.patterns[0].rows = rows;
        const std::vector<uint8_t> file = WriteXm(song);
        MemorySource source(file.data(), file.size());
        XmError error = XmError::None;
        EXPECT_EQ(XmLoad(source, module, &error), rows <= 64 ? 1 : 0) << rows;
        if (rows > 64) {
            EXPECT_EQ(error, XmError::EmptyPatternTooLong);
        }
    }
}

TEST_F(XmLoader, EveryTruncationIsRefused)
{
    XmModuleSpec song = OneInstrument();
    song.Cell(0, 0, 0) = { 49, 1, 0x30, 0x0A, 0x01 };
    song.instruments[0].samples[0].data.resize(40);
    song.instruments[0].samples[0].loopLength = 40;
    const std::vector<uint8_t> file = WriteXm(song);
    // Every prefix shorter than the whole file, down to 0 bytes, is refused as truncated, with
    // patterns left null.
    for (size_t size = 0; size < file.size(); ++size) {
        MemorySource source(file.data(), size);
        XmError error = XmError::None;
        ASSERT_EQ(XmLoad(source, module, &error), 0) << size;
        EXPECT_EQ(error, XmError::Truncated) << size;
        EXPECT_EQ(module.patterns, nullptr);
    }
    MemorySource whole(file.data(), file.size());
    EXPECT_EQ(XmLoad(whole, module), 1);
}

TEST_F(XmLoader, FileNamesAndDescriptors)
{
    XmError error = XmError::None;
    // A path that cannot be opened gives CannotOpen.
    EXPECT_EQ(XmLoadFile("/nonexistent/TEMA1.XM", module, &error), 0);
    EXPECT_EQ(error, XmError::CannotOpen);
    EXPECT_STREQ(DescribeXmError(error), "module file cannot be opened");
    // The file is written under the build directory and read back by name.
    const std::string path = std::string(TARN_BINARY_DIR) + "/xm_loader_test.xm";
    const std::vector<uint8_t> file = WriteXm(OneInstrument());
    std::FILE *out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    EXPECT_EQ(XmLoadFile(path.c_str(), module, &error), 1) << DescribeXmError(error);
    EXPECT_EQ(module.instruments[0]->samples[0]->length, 1000u);
}

} // namespace
} // namespace tarn
