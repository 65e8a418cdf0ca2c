// xm_loader.cpp -- the XM file as the player wants it: patterns converted to packed rows, samples
// delta-decoded with one zero sample appended and loops too short to play switched off
#include "engine/music/xm_loader.h"

#include "engine/music/xm_mixing.h"
#include "formats/little_endian.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace tarn {

const char *DescribeXmError(XmError error)
{
    switch (error) {
    case XmError::None:
        return "no error";
    case XmError::CannotOpen:
        return "module file cannot be opened";
    case XmError::Truncated:
        return "module file ends early";
    case XmError::NoOrders:
        return "module has no order entries";
    case XmError::TooManyOrders:
        return "module has more than 256 order entries";
    case XmError::TooManyChannels:
        return "module has more than 128 channels";
    case XmError::TooManyRows:
        return "pattern has more than 256 rows";
    case XmError::TooManyInstruments:
        return "module has more than 256 instruments";
    case XmError::TooManySamples:
        return "instrument has more than 16 samples";
    case XmError::TooManyEnvelopePoints:
        return "envelope has more than 12 points";
    case XmError::PatternTooLarge:
        return "packed pattern is larger than 10240 bytes";
    case XmError::EmptyPatternTooLong:
        return "pattern without data has more than 64 rows";
    case XmError::LoopOutsideSample:
        return "sample loop reaches past the sample";
    case XmError::ZeroTempo:
        return "module has a default tempo of 0";
    case XmError::HeaderTooShort:
        return "pattern or instrument header is shorter than its fields";
    case XmError::OrdersOutsideHeader:
        return "module header size (the field at offset 60) leaves no room for the song's order list";
    case XmError::OutOfMemory:
        return "out of memory";
    }
    return "unknown error";
}

namespace {

// The module header: 60 bytes of text and the size field, then fields to offset 80, then the order
// list. The size field counts from its own offset; FastTracker 2 writes 276 (20 bytes of fields and
// 256 orders), and a file with another size has its first pattern at offset 60 + size, as players
// of the format read it.
constexpr size_t kHeaderFieldBytes = 80;
constexpr uint32_t kHeaderSizeAt = 60;
constexpr uint32_t kHeaderSizeBeforeOrders = kHeaderFieldBytes - kHeaderSizeAt;
constexpr size_t kPatternHeaderBytes = 9;
constexpr size_t kInstrumentHeadBytes = 29; // size, name, type, sample count
constexpr size_t kInstrumentBodyBytes = 214; // the rest of the 243 read for an instrument with samples
constexpr size_t kSampleHeaderBytes = 40;
constexpr uint32_t kMinLoopBytes = 12; // shorter loops play once (for 8-bit and 16-bit data alike)

template <typename T> std::unique_ptr<T[]> AllocateArray(size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// One load's state: the source, the refusal reason, and the staging block for packed patterns.
struct Loader {
    ByteSource &source;
    XmModule &module;
    XmError error = XmError::None;
    std::vector<uint8_t> staging;
    std::vector<uint8_t> rows;

    bool Refuse(XmError why)
    {
        error = why;
        return false;
    }
    bool ReadExactly(uint8_t *out, size_t count)
    {
        return source.Read(out, count) == count || Refuse(XmError::Truncated);
    }
    bool SkipExactly(uint64_t count) { return count == 0 || source.Skip(count) || Refuse(XmError::Truncated); }
    // Refuses a count of bytes the source cannot hold before anything is allocated for them.
    bool Available(uint64_t count) { return count <= source.Remaining() || Refuse(XmError::Truncated); }

    bool Header();
    bool Patterns();
    bool Pattern(XmPattern &pattern);
    bool Instruments();
    bool Instrument(XmInstrument &instrument, uint32_t headerSize);
    bool SampleHeader(XmSample &sample, const uint8_t *bytes);
    bool SampleData(XmSample &sample);
};

void CopyName(char *out, const uint8_t *text, size_t count)
{
    std::memcpy(out, text, count);
    out[count] = 0;
}

bool Loader::Header()
{
    uint8_t header[kHeaderFieldBytes];
    if (!ReadExactly(header, sizeof header)) {
        return false;
    }
    const uint32_t headerSize = LoadU32Le(header + kHeaderSizeAt);
    CopyName(module.songName.data(), header + 17, 20);
    CopyName(module.trackerName.data(), header + 38, 20);
    module.songLength = LoadU16Le(header + 64);
    module.restartPosition = LoadU16Le(header + 66);
    module.channelCount = LoadU16Le(header + 68);
    module.patternCount = LoadU16Le(header + 70);
    module.instrumentCount = LoadU16Le(header + 72);
    module.headerFlags = LoadU16Le(header + 74);
    module.defaultSpeed = LoadU16Le(header + 76);
    module.defaultBpm = LoadU16Le(header + 78);
    module.modeFlags = (module.headerFlags & 1) ? XM_LINEAR : 0;
    module.speed = module.defaultSpeed;
    module.bpm = module.defaultBpm;
    module.position = 0;
    module.row = 0;

    if (module.songLength == 0) {
        return Refuse(XmError::NoOrders);
    }
    if (module.songLength > kXmMaxOrders) {
        return Refuse(XmError::TooManyOrders);
    }
    if (module.channelCount > kXmMaxChannels) {
        return Refuse(XmError::TooManyChannels);
    }
    if (module.instrumentCount > kXmMaxInstruments) {
        return Refuse(XmError::TooManyInstruments);
    }
    if (module.defaultBpm == 0) {
        return Refuse(XmError::ZeroTempo);
    }
    if (headerSize < kHeaderSizeBeforeOrders + module.songLength) {
        return Refuse(XmError::OrdersOutsideHeader);
    }
    // A restart beyond the song would index past the order list: the song restarts at its start.
    if (module.restartPosition >= module.songLength) {
        module.restartPosition = 0;
    }
    module.orders = AllocateArray<uint32_t>(module.songLength);
    if (!module.orders) {
        return Refuse(XmError::OutOfMemory);
    }
    // Order entries past the song length are read with the list and ignored; whatever the header
    // holds beyond the list is skipped (a file shorter than its header size is truncated).
    uint8_t orders[kXmMaxOrders];
    const uint32_t listBytes = headerSize - kHeaderSizeBeforeOrders;
    const uint32_t readBytes = std::min<uint32_t>(listBytes, kXmMaxOrders);
    if (!ReadExactly(orders, readBytes) || !SkipExactly(listBytes - readBytes)) {
        return false;
    }
    for (uint32_t i = 0; i < module.songLength; ++i) {
        module.orders[i] = orders[i];
    }
    return true;
}

// Converts packed cells into rows the player reads in sequence: runs of empty channels become a
// channel marker for the next cell (or one 0x00 at the end of the row), cells stored unpacked get
// the mask 0x9F, masks keep their field bytes. Input past the packed data reads as empty cells.
size_t ConvertRows(const uint8_t *in, size_t inSize, uint32_t rowCount, uint32_t channels, uint8_t *out)
{
    size_t at = 0;
    size_t written = 0;
    auto next = [&]() -> uint8_t { return at < inSize ? in[at++] : 0x80; };
    for (uint32_t row = 0; row < rowCount; ++row) {
        if (at >= inSize) {
            // The packed data has ended: every row left is empty, one 0x00 each.
            std::fill_n(out + written, rowCount - row, uint8_t { 0 });
            return written + (rowCount - row);
        }
        bool emptyRun = false;
        for (uint32_t c = 0; c < channels; ++c) {
            const uint8_t b = next();
            if (emptyRun) {
                if (b == 0x80) {
                    continue;
                }
                out[written++] = static_cast<uint8_t>(c);
                emptyRun = false;
            }
            if (b < 0x80) {
                out[written++] = 0x9F;
                out[written++] = b;
                for (int i = 0; i < 4; ++i) {
                    out[written++] = next();
                }
            } else if (b == 0x80) {
                emptyRun = true;
            } else {
                out[written++] = b;
                for (int bit = 0; bit < 5; ++bit) {
                    if (b & (1 << bit)) {
                        out[written++] = next();
                    }
                }
            }
        }
        if (emptyRun) {
            out[written++] = 0x00;
        }
    }
    return written;
}

bool Loader::Pattern(XmPattern &pattern)
{
    uint8_t header[kPatternHeaderBytes];
    if (!ReadExactly(header, sizeof header)) {
        return false;
    }
    const uint32_t headerLength = LoadU32Le(header);
    if (headerLength < kPatternHeaderBytes) {
        return Refuse(XmError::HeaderTooShort);
    }
    if (!SkipExactly(headerLength - kPatternHeaderBytes)) {
        return false;
    }
    pattern.rowCount = LoadU16Le(header + 5);
    const uint32_t packedSize = LoadU16Le(header + 7);
    // More rows than FastTracker 2 makes would let a small file ask for gigabytes of empty rows.
    if (pattern.rowCount > kXmMaxRows) {
        return Refuse(XmError::TooManyRows);
    }
    if (packedSize == 0) {
        // The shared block holds 64 empty rows; a longer pattern would read past it.
        if (pattern.rowCount > kEmptyPatternBytes) {
            return Refuse(XmError::EmptyPatternTooLong);
        }
        pattern.data = XmEmptyPattern();
        pattern.dataSize = 0;
        return true;
    }
    if (packedSize > kXmMaxPackedPattern) {
        return Refuse(XmError::PatternTooLarge);
    }
    if (!ReadExactly(staging.data(), packedSize)) {
        return false;
    }
    // A converted cell takes up to 6 bytes and a row one more for its terminator.
    const size_t worstCase = size_t(pattern.rowCount) * (size_t(module.channelCount) * 6 + 1);
    if (rows.size() < worstCase) {
        rows.resize(worstCase);
    }
    const size_t size = ConvertRows(staging.data(), packedSize, pattern.rowCount, module.channelCount, rows.data());
    pattern.ownedData = AllocateArray<uint8_t>(std::max<size_t>(size, 1));
    if (!pattern.ownedData) {
        return Refuse(XmError::OutOfMemory);
    }
    std::copy_n(rows.data(), size, pattern.ownedData.get());
    pattern.data = pattern.ownedData.get();
    pattern.dataSize = static_cast<uint32_t>(size);
    return true;
}

bool Loader::Patterns()
{
    module.patterns = AllocateArray<XmPattern>(module.patternCount);
    if (!module.patterns) {
        return Refuse(XmError::OutOfMemory);
    }
    staging.resize(kXmMaxPackedPattern);
    for (uint32_t i = 0; i < module.patternCount; ++i) {
        if (!Pattern(module.patterns[i])) {
            return false;
        }
    }
    return true;
}

bool Loader::SampleHeader(XmSample &sample, const uint8_t *bytes)
{
    sample.length = LoadU32Le(bytes);
    if (sample.length == 0) {
        return true; // a sample without data keeps every other field at zero
    }
    sample.loopStart = LoadU32Le(bytes + 4);
    const uint32_t loopLength = LoadU32Le(bytes + 8);
    sample.loopLast = loopLength - 1;
    sample.volume = bytes[12];
    sample.finetune = static_cast<int8_t>(bytes[13]);
    sample.type = bytes[14];
    sample.pan = bytes[15];
    sample.relativeNote = static_cast<int8_t>(bytes[16]);
    std::memcpy(sample.name.data(), bytes + 18, 22);
    if ((sample.type & (LOOP_FORWARD | LOOP_PINGPONG))
        && uint64_t(sample.loopStart) + loopLength > uint64_t(sample.length)) {
        return Refuse(XmError::LoopOutsideSample);
    }
    // The data must be in the file before its buffer is allocated.
    if (!Available(sample.length)) {
        return false;
    }
    const size_t padded = size_t(sample.length) + ((sample.type & SAMPLE_16BIT) ? 2 : 1);
    sample.data = AllocateArray<uint8_t>(padded);
    return sample.data || Refuse(XmError::OutOfMemory);
}

// Delta decoding: each value is the one before plus the stored difference, wrapping at the
// sample width, starting from 0. A trailing odd byte of 16-bit data stays as read.
void DeltaDecode(XmSample &sample)
{
    uint8_t *data = sample.data.get();
    if (sample.type & SAMPLE_16BIT) {
        uint16_t value = 0;
        for (uint32_t i = 0; i + 1 < sample.length; i += 2) {
            value = static_cast<uint16_t>(value + LoadU16Le(data + i));
            data[i] = static_cast<uint8_t>(value);
            data[i + 1] = static_cast<uint8_t>(value >> 8);
        }
        data[sample.length] = 0;
        data[sample.length + 1] = 0;
    } else {
        uint8_t value = 0;
        for (uint32_t i = 0; i < sample.length; ++i) {
            value = static_cast<uint8_t>(value + data[i]);
            data[i] = value;
        }
        data[sample.length] = 0;
    }
}

// Loops under 12 bytes are switched off: the sample plays once. A longer loop keeps its samples
// as the file has them; the mixing routines find the sample that follows the loop's last one
// inside the loop itself.
void SwitchOffShortLoop(XmSample &sample)
{
    const bool wide = sample.type & SAMPLE_16BIT;
    if (!(sample.type & (LOOP_FORWARD | LOOP_PINGPONG)) || sample.length < (wide ? 2u : 1u)) {
        return;
    }
    const uint32_t loopLength = sample.loopLast + 1;
    if (loopLength < kMinLoopBytes) {
        sample.type &= static_cast<uint8_t>(~(LOOP_FORWARD | LOOP_PINGPONG));
    }
}

bool Loader::SampleData(XmSample &sample)
{
    if (sample.length == 0) {
        return true;
    }
    if (!ReadExactly(sample.data.get(), sample.length)) {
        return false;
    }
    DeltaDecode(sample);
    SwitchOffShortLoop(sample);
    return true;
}

void ReadEnvelope(std::array<XmEnvelopePoint, kXmEnvelopePoints> &points, const uint8_t *bytes, uint8_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        points[i].tick = static_cast<int16_t>(LoadU16Le(bytes + 4 * i));
        points[i].value = static_cast<int16_t>(LoadU16Le(bytes + 4 * i + 2));
    }
}

bool Loader::Instrument(XmInstrument &instrument, uint32_t headerSize)
{
    // Offsets below count from the start of the instrument header.
    uint8_t body[kInstrumentHeadBytes + kInstrumentBodyBytes];
    if (!ReadExactly(body + kInstrumentHeadBytes, kInstrumentBodyBytes)) {
        return false;
    }
    std::copy_n(body + 33, 96, instrument.sampleMap.begin());
    instrument.volumePoints = body[225];
    instrument.panningPoints = body[226];
    if (instrument.volumePoints > kXmFilePoints || instrument.panningPoints > kXmFilePoints) {
        return Refuse(XmError::TooManyEnvelopePoints);
    }
    ReadEnvelope(instrument.volumeEnvelope, body + 129, instrument.volumePoints);
    ReadEnvelope(instrument.panningEnvelope, body + 177, instrument.panningPoints);
    instrument.volumeSustain = body[227];
    instrument.volumeLoopStart = body[228];
    instrument.volumeLoopEnd = body[229];
    instrument.panningSustain = body[230];
    instrument.panningLoopStart = body[231];
    instrument.panningLoopEnd = body[232];
    instrument.volumeType = body[233];
    instrument.panningType = body[234];
    instrument.vibratoType = body[235];
    instrument.vibratoSweep = body[236];
    instrument.vibratoDepth = body[237];
    instrument.vibratoRate = body[238];
    instrument.fadeout = LoadU16Le(body + 239);
    if (!SkipExactly(headerSize - (kInstrumentHeadBytes + kInstrumentBodyBytes))) {
        return false;
    }

    for (uint32_t s = 0; s < instrument.sampleCount; ++s) {
        uint8_t header[kSampleHeaderBytes];
        instrument.samples[s] = std::unique_ptr<XmSample>(new (std::nothrow) XmSample());
        if (!instrument.samples[s]) {
            return Refuse(XmError::OutOfMemory);
        }
        if (!ReadExactly(header, sizeof header) || !SampleHeader(*instrument.samples[s], header)) {
            return false;
        }
    }
    for (uint32_t s = 0; s < instrument.sampleCount; ++s) {
        if (!SampleData(*instrument.samples[s])) {
            return false;
        }
    }
    return true;
}

bool Loader::Instruments()
{
    for (uint32_t i = 0; i < module.instrumentCount; ++i) {
        uint8_t head[kInstrumentHeadBytes];
        if (!ReadExactly(head, sizeof head)) {
            return false;
        }
        const uint32_t headerSize = LoadU32Le(head);
        const uint32_t sampleCount = LoadU16Le(head + 27);
        if (headerSize < kInstrumentHeadBytes) {
            return Refuse(XmError::HeaderTooShort);
        }
        if (sampleCount == 0) {
            if (!SkipExactly(headerSize - kInstrumentHeadBytes)) {
                return false;
            }
            continue; // the slot stays null
        }
        if (sampleCount > kXmMaxSamples) {
            return Refuse(XmError::TooManySamples);
        }
        if (headerSize < kInstrumentHeadBytes + kInstrumentBodyBytes) {
            return Refuse(XmError::HeaderTooShort);
        }
        auto instrument = std::unique_ptr<XmInstrument>(new (std::nothrow) XmInstrument());
        if (!instrument) {
            return Refuse(XmError::OutOfMemory);
        }
        std::memcpy(instrument->name.data(), head + 4, 22);
        instrument->type = head[26];
        instrument->sampleCount = sampleCount;
        XmInstrument &record = *instrument;
        module.instruments[i] = std::move(instrument);
        if (!Instrument(record, headerSize)) {
            return false;
        }
    }
    return true;
}

} // namespace

void XmFree(XmModule &module)
{
    // The shared empty-pattern block is never owned: only `ownedData` is released.
    module.patterns.reset();
    for (auto &instrument : module.instruments) {
        instrument.reset();
    }
    module.orders.reset();
    module.channels.reset();
    module.songName.fill(0);
    module.trackerName.fill(0);
    module.rowData = nullptr;
}

int XmLoad(ByteSource &source, XmModule &module, XmError *error)
{
    XmFree(module);
    module.playing = 0;
    module.songLength = 0;
    module.globalVolume.store(64, std::memory_order_relaxed);

    Loader loader { source, module, XmError::None, {}, {} };
    bool ok = loader.Header() && loader.Patterns() && loader.Instruments();
    if (ok) {
        module.channels = AllocateArray<XmChannel>(module.channelCount);
        ok = module.channels || loader.Refuse(XmError::OutOfMemory);
    }
    if (!ok) {
        XmFree(module);
        if (error) {
            *error = loader.error;
        }
        return 0;
    }
    if (error) {
        *error = XmError::None;
    }
    return 1;
}

int XmLoadFile(const char *path, XmModule &module, XmError *error)
{
    FileSource source;
    if (!source.Open(path)) {
        XmFree(module);
        if (error) {
            *error = XmError::CannotOpen;
        }
        return 0;
    }
    return XmLoad(source, module, error);
}

} // namespace tarn
