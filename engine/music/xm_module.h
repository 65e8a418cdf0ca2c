// xm_module.h -- the records of a loaded XM module and its playback state, as the loader and the
// player share them; the module is the mixer's client while it plays
#pragma once

#include "engine/sound/mixer_client.h"
#include "engine/sound/voice_flags.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tarn {

// Bits of `XmModule::modeFlags`.
constexpr uint8_t XM_GLISSANDO = 0x01; // tone portamento moves in whole semitones
constexpr uint8_t XM_LOOP_PENDING = 0x02; // the next pattern starts at the pattern loop's row
constexpr uint8_t XM_LINEAR = 0x04; // linear frequency table, else Amiga periods

// Bits of `XmChannel::flags` beside the voice bits of voice_flags.h (VOICE_ACTIVE 0x01,
// VOICE_BACKWARD 0x04, VOICE_HELD 0x08, VOICE_SURROUND 0x10).
constexpr uint32_t CHANNEL_RELEASED = 0x02; // key off: sustain left, fade-out running
constexpr uint32_t CHANNEL_PORTA = 0x20; // this row's entry is a tone portamento
constexpr uint32_t CHANNEL_MUTED = 0x40; // tremor's off phase

constexpr uint32_t kXmMaxInstruments = 256;
constexpr uint32_t kXmMaxSamples = 16; // per instrument
constexpr uint32_t kXmEnvelopePoints = 16; // room in the record; files hold at most 12
constexpr uint32_t kXmSampleMapEntries = 192;

struct XmEnvelopePoint {
    int16_t tick = 0;
    int16_t value = 0;
};

// One pattern: its rows converted to the packed row format the player reads in sequence.
struct XmPattern {
    uint32_t dataSize = 0; // bytes of converted rows; 0 for a pattern stored without data
    uint32_t rowCount = 0; // as in the file
    // The converted rows: `ownedData`, or the shared empty pattern block (64 empty rows,
    // XmEmptyPattern) for a pattern stored without data.
    const uint8_t *data = nullptr;
    std::unique_ptr<uint8_t[]> ownedData;
};

// One sample of an instrument. Offsets and lengths are in bytes whatever the sample width.
struct XmSample {
    uint32_t length = 0; // bytes of data
    uint32_t loopStart = 0; // bytes
    uint32_t loopLast = 0; // loop length minus 1: loopStart + loopLast is the loop's last byte
    uint8_t volume = 0; // 0..64
    int8_t finetune = 0; // 1/128 semitone
    uint8_t type = 0; // LOOP_FORWARD, LOOP_PINGPONG, SAMPLE_16BIT
    uint8_t pan = 0; // 0..255
    int8_t relativeNote = 0;
    std::array<char, 32> name {};
    // Decoded signed 8-bit or 16-bit little-endian samples followed by one zero sample (length +
    // 1 or length + 2 bytes), so that interpolating at the last sample reads a readable follower.
    // Null for a sample of length 0.
    std::unique_ptr<uint8_t[]> data;
};

struct XmInstrument {
    std::array<char, 32> name {};
    uint32_t type = 0;
    uint32_t sampleCount = 0;
    std::array<std::unique_ptr<XmSample>, kXmMaxSamples> samples;
    std::array<uint8_t, kXmSampleMapEntries> sampleMap {}; // sample number per note; 96.. are 0
    std::array<XmEnvelopePoint, kXmEnvelopePoints> volumeEnvelope {};
    std::array<XmEnvelopePoint, kXmEnvelopePoints> panningEnvelope {};
    uint8_t volumePoints = 0;
    uint8_t panningPoints = 0;
    uint8_t volumeSustain = 0;
    uint8_t volumeLoopStart = 0;
    uint8_t volumeLoopEnd = 0;
    uint8_t panningSustain = 0;
    uint8_t panningLoopStart = 0;
    uint8_t panningLoopEnd = 0;
    uint8_t volumeType = 0; // bit 0 on, bit 1 sustain, bit 2 loop
    uint8_t panningType = 0; // same bits
    uint8_t vibratoType = 0; // 0 sine, 1 square, 2 ramp down, 3 ramp up
    uint8_t vibratoSweep = 0;
    uint8_t vibratoDepth = 0;
    uint8_t vibratoRate = 0;
    uint16_t fadeout = 0;
};

// The playing state of one module channel: what the player leaves here the mixing law
// (xm_mixing.h) turns into the rate, loudness and pan the mixer mixes.
struct XmChannel {
    uint32_t flags = 0; // VOICE_* bits and CHANNEL_* bits
    uint32_t loopStart = 0; // bytes; set only for looped samples
    uint32_t loopEnd = 0; // bytes, exclusive: the sample's loopStart + loopLast + 1
    uint32_t posInt = 0; // samples
    uint32_t posFrac = 0; // 1/65536 sample
    uint32_t stepInt = 0; // as the mixer last took it from the rate
    uint32_t stepFrac = 0; // as the mixer last took it from the rate
    uint16_t finalPan = 0; // as last mixed: 0..256
    uint8_t note = 0;
    uint8_t arpeggioStep = 0;
    uint8_t volume = 0; // 0..64
    uint8_t volumeCommand = 0;
    int8_t finetune = 0;
    int8_t relativeNote = 0;
    uint8_t sampleType = 0;
    uint8_t countdown = 0;
    uint8_t volumeSegment = 0;
    uint8_t panningSegment = 0;
    uint8_t envVolume = 0; // 0..64
    uint8_t envPan = 0; // 0..64, 32 the centre
    uint8_t vibratoSpeed = 0;
    uint8_t vibratoDepth = 0;
    uint8_t vibratoPos = 0;
    uint8_t autoVibratoRate = 0;
    uint8_t autoVibratoDepth = 0;
    uint8_t autoVibratoPos = 0;
    uint8_t autoVibratoSweep = 0;
    uint8_t sweepCounter = 0;
    uint8_t autoVibratoType = 0;
    uint8_t tremoloSpeed = 0;
    uint8_t tremoloPos = 0;
    uint8_t tremoloDepth = 0;
    uint8_t tremorOn = 0;
    uint8_t tremorOff = 0;
    uint8_t tremorPhase = 0;
    uint8_t tremorCounter = 0;
    uint8_t retrigCounter = 0;
    int8_t volumeSlide = 0;
    int8_t panSlide = 0;
    int8_t volumeColumnSlide = 0;
    int16_t vibratoOffset = 0; // period units, added to `period` when mixed
    int16_t autoVibratoOffset = 0; // period units, added to `period` when mixed
    int16_t tremoloOffset = 0; // volume units, added to `volume` when mixed
    int16_t pan = 0; // 0..255
    uint16_t volumeEnvTick = 0;
    uint16_t panningEnvTick = 0;
    uint16_t volumeEnvNext = 0;
    uint16_t panningEnvNext = 0;
    int32_t volumeEnvValue = 0; // 16.16
    int32_t panningEnvValue = 0;
    int32_t volumeEnvSlope = 0; // 16.16 per tick
    int32_t panningEnvSlope = 0;
    uint32_t fadeVolume = 0; // 65536 = full
    XmSample *sample = nullptr;
    XmInstrument *instrument = nullptr; // null: the channel is silent
    int32_t period = 0;
    int32_t portaTarget = 0;
    uint8_t effect = 0; // 255: none or finished
    uint8_t param = 0;
    uint8_t portaUpSpeed = 0;
    uint8_t portaDownSpeed = 0;
    uint8_t portaSpeed = 0;
    uint8_t finePortaDown = 0;
    uint8_t finePortaUp = 0;
    uint8_t fineVolumeUp = 0;
    uint8_t fineVolumeDown = 0;
    uint8_t retrigInterval = 0;
    uint8_t retrigVolume = 0;
    uint8_t extraFinePortaDown = 0;
    uint8_t extraFinePortaUp = 0;
};

// A loaded module together with its playback state. The caller owns the record; the loader fills
// it and owns nothing outside it. While it plays it is the client of a mixer slot: its ticks and
// its channels' mix descriptions are defined in xm_mixing.cpp.
struct XmModule : MixerClient {
    XmModule() = default;
    XmModule(const XmModule &) = delete;
    XmModule &operator=(const XmModule &) = delete;

    // The mixer's calls, while attached (xm_mixing.cpp).
    uint32_t Tick() override;
    uint32_t BeginSegment(bool stereo) override;
    bool DescribeChannel(uint32_t index, ChannelMix &mix) override;
    void ChannelMixed(uint32_t index, const ChannelMix &mix) override;

    std::array<char, 21> songName {};
    std::array<char, 21> trackerName {};
    uint8_t playing = 0; // 1 from AttachPlayer until detached
    uint8_t pendingTempo = 0;
    uint8_t pendingSpeed = 0;
    uint8_t pendingBpm = 0;
    uint8_t globalSlideActive = 0;
    int8_t globalSlide = 0;
    uint8_t vibratoControl = 0;
    uint8_t tremoloControl = 0;
    uint8_t modeFlags = 0; // XM_GLISSANDO, XM_LOOP_PENDING, XM_LINEAR
    uint8_t loopRow = 0;
    uint8_t loopCount = 0;
    uint32_t songLength = 0;
    uint32_t restartPosition = 0;
    uint32_t patternRows = 0;
    uint32_t channelCount = 0;
    uint32_t patternCount = 0;
    uint32_t instrumentCount = 0;
    uint32_t headerFlags = 0;
    // 0..64. Written by the game thread's music volume call and by the global volume effects on
    // the streaming thread, read by the mixer: one atomic word, the last write wins.
    std::atomic<uint32_t> globalVolume { 64 };
    uint32_t defaultSpeed = 0;
    uint32_t defaultBpm = 0;
    uint32_t speed = 0;
    uint32_t tickCounter = 0;
    uint32_t bpm = 0;
    uint32_t position = 0;
    uint32_t row = 0;
    std::unique_ptr<uint32_t[]> orders; // songLength pattern numbers
    std::unique_ptr<XmPattern[]> patterns; // patternCount patterns
    std::array<std::unique_ptr<XmInstrument>, kXmMaxInstruments> instruments; // null: no samples
    std::unique_ptr<XmChannel[]> channels; // channelCount channels
    int32_t jumpPosition = 0;
    int32_t breakRow = 0;
    const uint8_t *rowData = nullptr;
    uint32_t tickSamples = 0; // output samples per tick, both channels of a stereo frame
    // The output the module is played into, taken at AttachPlayer: the tempo turns into
    // tickSamples at this rate and format (MIXER_STEREO, MIXER_16BIT).
    uint32_t outputRate = 0;
    uint32_t outputFormat = 0;
    int32_t mixerSlot = -1; // the mixer slot it plays in; -1 when in none
    // Taken at the start of every mixed segment.
    uint32_t segmentVolume = 0;
    bool segmentStereo = false;
};

} // namespace tarn
