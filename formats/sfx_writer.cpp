// sfx_writer.cpp -- sound-effect banks from a list of effects
#include "formats/sfx_writer.h"

#include "formats/byte_writer.h"

namespace tarn {
namespace {

constexpr uint32_t kHeaderBytes = 24;

} // namespace

uint32_t SfxRecordOffset(const std::vector<SfxEffectSpec> &effects, size_t index)
{
    uint32_t offset = static_cast<uint32_t>(4 * effects.size());
    for (size_t i = 0; i < index && i < effects.size(); ++i)
        offset += kHeaderBytes + static_cast<uint32_t>(effects[i].data.size());
    return offset;
}

std::vector<uint8_t> WriteSfx(const std::vector<SfxEffectSpec> &effects)
{
    ByteWriter out;
    for (size_t i = 0; i < effects.size(); ++i)
        out.U32Le(SfxRecordOffset(effects, i));
    for (const SfxEffectSpec &effect : effects) {
        out.U32Le(static_cast<uint32_t>(effect.data.size()));
        out.U32Le(effect.loopStart);
        out.U32Le(effect.loopLength);
        out.U32Le(effect.rate);
        out.U32Le(effect.format);
        out.U32Le(0); // the data address is set in memory when the effect plays
        out.Bytes(effect.data);
    }
    return out.bytes;
}

} // namespace tarn
