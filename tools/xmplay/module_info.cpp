// module_info.cpp -- the --info table and JSON
#include "tools/xmplay/module_info.h"

#include "engine/sound/voice_flags.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tarn {
namespace {

// printf into a string: the tables are columns of numbers and names.
void Append(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string &out, const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // A line longer than the 512-byte buffer is cut to its first 511 bytes. A formatting error or
    // empty output appends nothing.
    if (n > 0)
        out.append(line, std::min(size_t(n), sizeof line - 1));
}

// A name field's bytes up to its first NUL, without the spaces that pad it.
template <size_t N> std::string_view RawName(const std::array<char, N> &name)
{
    // strnlen stops at N, so a field filled to its end with no NUL is still read whole.
    std::string_view bytes(name.data(), strnlen(name.data(), N));
    while (!bytes.empty() && bytes.back() == ' ')
        bytes.remove_suffix(1);
    return bytes;
}

template <size_t N> std::string Display(const std::array<char, N> &name) { return DisplayName(name.data(), N); }

// A 16-bit sample's lengths and loop points are counted in bytes; shifting them right by 1 turns
// them into sample counts.
uint32_t SampleShift(const XmSample &sample) { return (sample.type & SAMPLE_16BIT) ? 1 : 0; }

uint32_t LoopLengthSamples(const XmSample &sample)
{
    if (!(sample.type & (LOOP_FORWARD | LOOP_PINGPONG)))
        return 0;
    // For a looping 16-bit sample with loopLast 1999: 2000 bytes, shifted, give 1000 samples. A
    // sample with neither loop bit shows 0.
    return (sample.loopLast + 1) >> SampleShift(sample);
}

const char *EndName(SongEndKind end)
{
    switch (end) {
    case SongEndKind::Repeat:
        return "repeat";
    case SongEndKind::Stop:
        return "stop";
    case SongEndKind::Limit:
        return "limit";
    default:
        return "none";
    }
}

const char *EndSentence(SongEndKind end)
{
    switch (end) {
    case SongEndKind::Repeat:
        return "returns to a row it has played";
    case SongEndKind::Stop:
        return "stops on a row (speed 0)";
    case SongEndKind::Limit:
        return "no end found within the limit";
    default:
        return "does not play";
    }
}

void AppendUtf8(std::string &out, uint8_t byte)
{
    // A byte of 0x80 or more is written as the two-byte UTF-8 form of the code point with the same
    // value, e.g. 0xE9 becomes 0xC3 0xA9.
    out += static_cast<char>(0xC0 | byte >> 6);
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

void HeaderTable(std::string &out, std::string_view file, const XmModule &module, const SongLength &length)
{
    const double seconds = double(length.frames) / kInfoRate;
    // Rounded to hundredths before splitting: 123.456 s gives 12346 centiseconds, printed as
    // 2:03.46.
    const uint64_t centis = static_cast<uint64_t>(seconds * 100 + 0.5);
    Append(out, "file         %s\n", DisplayName(file.data(), file.size()).c_str());
    Append(out, "name         %s\n", Display(module.songName).c_str());
    Append(out, "tracker      %s\n", Display(module.trackerName).c_str());
    Append(out, "channels     %u\n", module.channelCount);
    Append(out, "patterns     %u\n", module.patternCount);
    Append(out, "instruments  %u\n", module.instrumentCount);
    Append(out, "orders       %u, restart at %u\n", module.songLength, module.restartPosition);
    Append(out, "frequencies  %s\n", (module.modeFlags & XM_LINEAR) ? "linear" : "amiga");
    Append(out, "speed/tempo  %u/%u\n", module.defaultSpeed, module.defaultBpm);
    Append(out, "length       %llu frames at %u Hz, %.3f s (%llu:%02llu.%02llu); the song %s\n",
        static_cast<unsigned long long>(length.frames), kInfoRate, seconds,
        static_cast<unsigned long long>(centis / 6000), static_cast<unsigned long long>(centis / 100 % 60),
        static_cast<unsigned long long>(centis % 100), EndSentence(length.end));
}

void OrderTable(std::string &out, const XmModule &module)
{
    out += "\norders\n";
    // Sixteen order entries go on each line, each line led by the index of its first entry. The
    // last, shorter line is ended when i reaches songLength.
    for (uint32_t i = 0; i < module.songLength; ++i) {
        if (i % 16 == 0)
            Append(out, "  %03u:", i);
        Append(out, " %3u", module.orders[i]);
        if (i % 16 == 15 || i + 1 == module.songLength)
            out += '\n';
    }
}

void PatternTable(std::string &out, const XmModule &module)
{
    out += "\npatterns\n  pat  rows  bytes\n";
    for (uint32_t p = 0; p < module.patternCount; ++p) {
        const XmPattern &pattern = module.patterns[p];
        Append(out, "  %3u  %4u  %5u%s\n", p, pattern.rowCount, pattern.dataSize, pattern.dataSize ? "" : "  (empty)");
    }
}

void InstrumentTables(std::string &out, const XmModule &module)
{
    out += "\ninstruments\n  ins  name                    samples  vol-env  pan-env  fadeout\n";
    for (uint32_t i = 0; i < module.instrumentCount; ++i) {
        const XmInstrument *instrument = module.instruments[i].get();
        // An instrument slot with no instrument still gets its numbered row with 0 samples, so the
        // numbers stay in step with the slots.
        if (!instrument) {
            Append(out, "  %3u  %-22s  %7u\n", i + 1, "", 0u);
            continue;
        }
        // Bit 0 of an envelope type turns it on. An enabled envelope shows its point count, a
        // disabled one "off".
        const auto envelope = [](uint8_t type, uint8_t points) {
            return (type & 1) ? std::to_string(points) + " pts" : std::string("off");
        };
        Append(out, "  %3u  %-22s  %7u  %-7s  %-7s  %7u\n", i + 1, Display(instrument->name).c_str(),
            instrument->sampleCount, envelope(instrument->volumeType, instrument->volumePoints).c_str(),
            envelope(instrument->panningType, instrument->panningPoints).c_str(), instrument->fadeout);
    }
    out += "\nsamples\n  ins  smp  name                     length  bits  loop      start   length  vol  fine"
           "  pan  note\n";
    for (uint32_t i = 0; i < module.instrumentCount; ++i) {
        const XmInstrument *instrument = module.instruments[i].get();
        // The instrument check comes first, so an empty slot lists no samples.
        for (uint32_t s = 0; instrument && s < instrument->sampleCount; ++s) {
            const XmSample &sample = *instrument->samples[s];
            Append(out, "  %3u  %3u  %-22s  %8u  %4u  %-8s  %6u  %7u  %3u  %+4d  %3u  %+4d\n", i + 1, s,
                Display(sample.name).c_str(), sample.length >> SampleShift(sample), SampleShift(sample) ? 16u : 8u,
                LoopKindName(sample), sample.loopStart >> SampleShift(sample), LoopLengthSamples(sample), sample.volume,
                sample.finetune, sample.pan, sample.relativeNote);
        }
    }
}

void SamplesJson(std::string &out, const XmInstrument &instrument)
{
    out += "[";
    for (uint32_t s = 0; s < instrument.sampleCount; ++s) {
        const XmSample &sample = *instrument.samples[s];
        // Sample indices count from 0 within each instrument, while instrument indices count from
        // 1, matching the tables.
        Append(out, "%s{\"index\":%u,\"name\":", s ? "," : "", s);
        // JSON gets the name's own bytes, trimmed of padding, escaped by JsonString, not the
        // dotted form the table prints.
        out += JsonString(RawName(sample.name));
        Append(out,
            ",\"length\":%u,\"bits\":%u,\"loop\":\"%s\",\"loopStart\":%u,\"loopLength\":%u,\"volume\":%u,"
            "\"finetune\":%d,\"pan\":%u,\"relativeNote\":%d}",
            sample.length >> SampleShift(sample), SampleShift(sample) ? 16u : 8u, LoopKindName(sample),
            sample.loopStart >> SampleShift(sample), LoopLengthSamples(sample), sample.volume, sample.finetune,
            sample.pan, sample.relativeNote);
    }
    out += "]";
}

} // namespace

std::string DisplayName(const char *name, size_t size)
{
    // The name is cut at its first NUL or at size, whichever comes first, and trailing pad spaces
    // are dropped.
    size_t length = strnlen(name, size);
    while (length > 0 && name[length - 1] == ' ')
        --length;
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t byte = static_cast<uint8_t>(name[i]);
        if (byte >= 0x80)
            AppendUtf8(out, byte);
        else
            out += (byte < 0x20 || byte == 0x7F) ? '.' : static_cast<char>(byte);
    }
    return out;
}

std::string JsonString(std::string_view bytes)
{
    std::string out = "\"";
    for (const char c : bytes) {
        const uint8_t byte = static_cast<uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x80) {
            Append(out, "\\u%04x", byte);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char *LoopKindName(const XmSample &sample)
{
    // The mixer plays a sample with both loop bits as a forward loop.
    if (sample.type & LOOP_FORWARD)
        return "forward";
    return (sample.type & LOOP_PINGPONG) ? "pingpong" : "none";
}

std::string DescribeModule(std::string_view file, const XmModule &module, const SongLength &length)
{
    std::string out;
    HeaderTable(out, file, module, length);
    OrderTable(out, module);
    PatternTable(out, module);
    InstrumentTables(out, module);
    return out;
}

std::string DescribeModuleJson(std::string_view file, const XmModule &module, const SongLength &length)
{
    // The file path is escaped as given. The song and tracker names are trimmed by RawName first.
    std::string out = "{\"file\":" + JsonString(file) + ",\"name\":" + JsonString(RawName(module.songName))
        + ",\"tracker\":" + JsonString(RawName(module.trackerName));
    Append(out,
        ",\"channels\":%u,\"restartPosition\":%u,\"frequencies\":\"%s\",\"speed\":%u,\"bpm\":%u,"
        "\"length\":{\"frames\":%llu,\"rate\":%u,\"seconds\":%.6f,\"end\":\"%s\"},\"orders\":[",
        module.channelCount, module.restartPosition, (module.modeFlags & XM_LINEAR) ? "linear" : "amiga",
        module.defaultSpeed, module.defaultBpm, static_cast<unsigned long long>(length.frames), kInfoRate,
        double(length.frames) / kInfoRate, EndName(length.end));
    for (uint32_t i = 0; i < module.songLength; ++i)
        Append(out, "%s%u", i ? "," : "", module.orders[i]);
    out += "],\"patterns\":[";
    for (uint32_t p = 0; p < module.patternCount; ++p)
        Append(out, "%s{\"index\":%u,\"rows\":%u,\"bytes\":%u}", p ? "," : "", p, module.patterns[p].rowCount,
            module.patterns[p].dataSize);
    out += "],\"instruments\":[";
    for (uint32_t i = 0; i < module.instrumentCount; ++i) {
        const XmInstrument *instrument = module.instruments[i].get();
        // Instruments are numbered from 1 here as in the table. An empty slot gets an empty name
        // and no samples.
        Append(out, "%s{\"index\":%u,\"name\":", i ? "," : "", i + 1);
        out += instrument ? JsonString(RawName(instrument->name)) : "\"\"";
        out += ",\"samples\":";
        if (instrument)
            SamplesJson(out, *instrument);
        else
            out += "[]";
        out += "}";
    }
    // The trailing newline ends the JSON document as a text line on stdout.
    out += "]}\n";
    return out;
}

} // namespace tarn
