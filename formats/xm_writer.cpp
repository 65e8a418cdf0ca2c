// xm_writer.cpp -- the .xm layout: header, packed patterns, instruments, delta-coded samples
#include "formats/xm_writer.h"

#include "formats/byte_writer.h"

namespace tarn {

namespace {

// Counts the size field itself (4), eight 16-bit fields (16) and the 256-byte order table: 4 + 16
// + 256 = 276.
constexpr uint32_t kHeaderSize = 276; // from offset 60 to the first pattern at 336
// Counts the size field (4), the packing type (1), the row count (2) and the packed size (2).
constexpr uint32_t kPatternHeaderSize = 9;
constexpr uint32_t kInstrumentHeaderSize = 263; // with samples: 243 bytes used, 20 reserved
// Counts the size (4), the name (22), the type (1) and the sample count (2).
constexpr uint32_t kEmptyInstrumentHeaderSize = 29;
// Counts three 32-bit fields (12), six bytes and the 22-byte name: 12 + 6 + 22 = 40.
constexpr uint32_t kSampleHeaderSize = 40;

// A cell with all five fields is stored as they are; any other as a mask and its fields.
void PackCell(ByteWriter &out, const XmCell &cell)
{
    // Bit i of the mask is set for each nonzero field, and bit 7 marks the packed form.
    const uint8_t fields[5] = { cell.note, cell.instrument, cell.volume, cell.effect, cell.param };
    uint8_t mask = 0x80;
    for (int i = 0; i < 5; ++i)
        if (fields[i])
            mask |= static_cast<uint8_t>(1 << i);
    // A cell with all five fields takes 5 bytes instead of 6. This raw form needs a note below
    // 0x80, because a first byte with bit 7 set would be read as a mask. An empty cell is written
    // as the single byte 0x80.
    if (mask == 0x9F && cell.note < 0x80) {
        for (uint8_t f : fields)
            out.U8(f);
        return;
    }
    out.U8(mask);
    for (int i = 0; i < 5; ++i)
        if (fields[i])
            out.U8(fields[i]);
}

void WritePattern(ByteWriter &out, const XmPatternSpec &pattern, uint16_t channels)
{
    // Always packs rows × channels cells, treating cells missing from `cells` as empty so that
    // every row is complete.
    const size_t cellCount = static_cast<size_t>(pattern.rows) * channels;
    ByteWriter packed;
    bool anyCell = false;
    for (size_t i = 0; i < cellCount; ++i) {
        const XmCell cell = i < pattern.cells.size() ? pattern.cells[i] : XmCell {};
        anyCell |= !cell.Empty();
        PackCell(packed, cell);
    }
    // When this is false, a pattern of empty cells still stores one 0x80 byte per cell.
    const bool noData = !anyCell && pattern.storeEmptyAsNoData;
    out.U32Le(kPatternHeaderSize);
    out.U8(0);
    out.U16Le(pattern.rows);
    out.U16Le(noData ? 0 : static_cast<uint32_t>(packed.Size()));
    if (!noData)
        out.Bytes(packed.bytes);
}

void WriteEnvelopePoints(ByteWriter &out, const XmEnvelopeSpec &envelope)
{
    // Always writes 12 points (48 bytes), with (0, 0) where no point is given.
    for (size_t i = 0; i < 12; ++i) {
        const auto point = i < envelope.points.size() ? envelope.points[i] : std::pair<uint16_t, uint16_t> {};
        out.U16Le(point.first);
        out.U16Le(point.second);
    }
}

void WriteSampleHeader(ByteWriter &out, const XmSampleSpec &sample)
{
    // Sample lengths and loop positions are stored in bytes. For example, 1000 sixteen-bit samples
    // give 2000.
    const uint32_t unit = sample.sixteenBit ? 2 : 1;
    out.U32Le(static_cast<uint32_t>(sample.data.size()) * unit);
    out.U32Le(sample.loopStart * unit);
    out.U32Le(sample.loopLength * unit);
    out.U8(sample.volume);
    out.U8(static_cast<uint8_t>(sample.finetune));
    // The loop type goes in the low two bits, and bit 4 marks 16-bit data.
    out.U8((sample.loopType & 3) | (sample.sixteenBit ? 0x10 : 0));
    out.U8(sample.panning);
    out.U8(static_cast<uint8_t>(sample.relativeNote));
    out.U8(0);
    out.Text(sample.name, 22);
}

// Each stored value is the difference to the one before, starting from 0.
void WriteSampleData(ByteWriter &out, const XmSampleSpec &sample)
{
    // For example, values 10, 12, 9 are stored as 10, 2, -3, with -3 as 0xFD in 8-bit data. The
    // cast keeps only the stored width, so deltas wrap within it.
    int previous = 0;
    for (int16_t value : sample.data) {
        const int delta = value - previous;
        previous = value;
        if (sample.sixteenBit)
            out.U16Le(static_cast<uint16_t>(delta));
        else
            out.U8(static_cast<uint8_t>(delta));
    }
}

void WriteInstrument(ByteWriter &out, const XmInstrumentSpec &instrument)
{
    const bool hasSamples = !instrument.samples.empty();
    // An instrument without samples stops after its sample count, which gives the 29-byte header.
    out.U32Le(hasSamples ? kInstrumentHeaderSize : kEmptyInstrumentHeaderSize);
    out.Text(instrument.name, 22);
    out.U8(0);
    out.U16Le(static_cast<uint32_t>(instrument.samples.size()));
    if (!hasSamples)
        return;
    out.U32Le(kSampleHeaderSize);
    out.Bytes(instrument.sampleMap);
    WriteEnvelopePoints(out, instrument.volumeEnvelope);
    WriteEnvelopePoints(out, instrument.panningEnvelope);
    out.U8(static_cast<uint32_t>(instrument.volumeEnvelope.points.size()));
    out.U8(static_cast<uint32_t>(instrument.panningEnvelope.points.size()));
    out.U8(instrument.volumeEnvelope.sustain);
    out.U8(instrument.volumeEnvelope.loopStart);
    out.U8(instrument.volumeEnvelope.loopEnd);
    out.U8(instrument.panningEnvelope.sustain);
    out.U8(instrument.panningEnvelope.loopStart);
    out.U8(instrument.panningEnvelope.loopEnd);
    out.U8(instrument.volumeEnvelope.type);
    out.U8(instrument.panningEnvelope.type);
    out.U8(instrument.vibratoType);
    out.U8(instrument.vibratoSweep);
    out.U8(instrument.vibratoDepth);
    out.U8(instrument.vibratoRate);
    out.U16Le(instrument.fadeout);
    // Up to the fadeout, 241 bytes have been written. These 22 zeros bring the header to
    // kInstrumentHeaderSize.
    out.Zeros(2 + (kInstrumentHeaderSize - 243));
    // Every sample header is written before any sample data.
    for (const XmSampleSpec &sample : instrument.samples)
        WriteSampleHeader(out, sample);
    for (const XmSampleSpec &sample : instrument.samples)
        WriteSampleData(out, sample);
}

} // namespace

// Adds default patterns of 64 rows until `pattern` exists, then indexes row * channels + channel.
// Cells grow to the full rows × channels, or to index + 1 when the index lies past that. For
// example, with 4 channels, row 2, channel 3 gives index 11 and 256 cells. The layout uses
// `channels` as it is at the call. The reference stays valid only until the vector is resized
// again, for example by a later call.
XmCell &XmModuleSpec::Cell(size_t pattern, uint16_t row, uint16_t channel)
{
    if (patterns.size() <= pattern)
        patterns.resize(pattern + 1);
    XmPatternSpec &p = patterns[pattern];
    const size_t index = static_cast<size_t>(row) * channels + channel;
    if (p.cells.size() <= index)
        p.cells.resize(
            static_cast<size_t>(p.rows) * channels > index ? static_cast<size_t>(p.rows) * channels : index + 1);
    return p.cells[index];
}

std::vector<uint8_t> WriteXm(const XmModuleSpec &module)
{
    ByteWriter out;
    // The ID, the name, 0x1A, the tracker name and the version fill 17 + 20 + 1 + 20 + 2 = 60
    // bytes. kHeaderSize counts from that point.
    out.Text("Extended Module: ", 17);
    out.Text(module.name, 20, ' ');
    out.U8(0x1A);
    out.Text(module.tracker, 20, ' ');
    out.U16Le(0x0104);
    out.U32Le(kHeaderSize);
    out.U16Le(static_cast<uint32_t>(module.orders.size()));
    out.U16Le(module.restart);
    out.U16Le(module.channels);
    out.U16Le(static_cast<uint32_t>(module.patterns.size()));
    out.U16Le(static_cast<uint32_t>(module.instruments.size()));
    out.U16Le(module.linear ? 1 : 0);
    out.U16Le(module.speed);
    out.U16Le(module.bpm);
    // The order table always takes 256 bytes, padded with 0.
    for (size_t i = 0; i < 256; ++i)
        out.U8(i < module.orders.size() ? module.orders[i] : 0);
    // Patterns come first, then instruments, each in index order.
    for (const XmPatternSpec &pattern : module.patterns)
        WritePattern(out, pattern, module.channels);
    for (const XmInstrumentSpec &instrument : module.instruments)
        WriteInstrument(out, instrument);
    return std::move(out.bytes);
}

} // namespace tarn
