// xm_writer.h -- writes FastTracker 2 extended modules from a plain description
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarn {

// Note values as stored in cells: 1 is C-0, 97 is key off.
constexpr uint8_t kXmKeyOff = 97;
constexpr uint8_t XmNote(int octave, int semitone) { return static_cast<uint8_t>(1 + octave * 12 + semitone); }

struct XmCell {
    uint8_t note = 0;
    uint8_t instrument = 0;
    uint8_t volume = 0; // volume column byte: 0x10..0x50 set volume, 0x60.. the column's commands
    uint8_t effect = 0;
    uint8_t param = 0;
    bool Empty() const { return (note | instrument | volume | effect | param) == 0; }
};

struct XmPatternSpec {
    uint16_t rows = 64;
    std::vector<XmCell> cells; // row-major, rows x channels; resized by the writer when short
    // Written with a packed size of 0 when every cell is empty.
    bool storeEmptyAsNoData = true;
};

struct XmEnvelopeSpec {
    std::vector<std::pair<uint16_t, uint16_t>> points; // (tick, value), at most 12
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
    uint8_t type = 0; // bit 0 on, bit 1 sustain, bit 2 loop
};

struct XmSampleSpec {
    std::string name;
    std::vector<int16_t> data; // one value per sample; 8-bit samples use -128..127
    bool sixteenBit = false;
    uint8_t loopType = 0; // 0 none, 1 forward, 2 ping-pong
    uint32_t loopStart = 0; // in samples
    uint32_t loopLength = 0; // in samples
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relativeNote = 0;
};

struct XmInstrumentSpec {
    std::string name;
    std::array<uint8_t, 96> sampleMap {}; // sample number per note
    XmEnvelopeSpec volumeEnvelope, panningEnvelope;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    uint16_t fadeout = 0;
    std::vector<XmSampleSpec> samples; // at most 16
};

struct XmModuleSpec {
    std::string name;
    std::string tracker = "tarnholme";
    uint16_t channels = 4;
    bool linear = true;
    uint16_t speed = 6;
    uint16_t bpm = 125;
    uint16_t restart = 0;
    std::vector<uint8_t> orders;
    std::vector<XmPatternSpec> patterns;
    std::vector<XmInstrumentSpec> instruments;

    // The cell at `row`, `channel` of pattern `pattern`, growing the pattern's cells as needed.
    XmCell &Cell(size_t pattern, uint16_t row, uint16_t channel);
};

// The module as the bytes of an .xm file: the 336-byte header, packed patterns, instruments with
// their sample headers and delta-coded sample data.
std::vector<uint8_t> WriteXm(const XmModuleSpec &module);

} // namespace tarn
