// sfx_writer.h -- writes sound-effect banks (SFX.DAT): an offset table, then one record per effect
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarn {

struct SfxEffectSpec {
    uint32_t loopStart = 0; // bytes
    uint32_t loopLength = 0; // bytes
    uint32_t rate = 22050; // Hz
    uint32_t format = 0; // LOOP_FORWARD, LOOP_PINGPONG, SAMPLE_16BIT
    std::vector<uint8_t> data; // signed 8-bit or signed 16-bit little-endian samples
};

// The table holds one entry per effect and the records follow it in order, each a 24-byte header
// (data length, loop start, loop length, rate, format, a zero data address) and its data.
std::vector<uint8_t> WriteSfx(const std::vector<SfxEffectSpec> &effects);

// The file offset of effect `index`'s record in a bank written by WriteSfx.
uint32_t SfxRecordOffset(const std::vector<SfxEffectSpec> &effects, size_t index);

} // namespace tarn
