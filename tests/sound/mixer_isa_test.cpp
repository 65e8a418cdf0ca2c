// mixer_isa_test.cpp -- whole mixed blocks are the same bytes under every instruction set of the
// mixing routines
#include "engine/sound/mix_isa.h"
#include "engine/sound/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tarn {
namespace {

// Twenty busy effect voices of both widths, unlooped, forward- and ping-pong-looped, at rates
// from far below to above the output rate, across the field and in surround, mixed for eight
// blocks (long enough for unlooped ones to end and loops to turn many times).
std::vector<uint8_t> MixedBlocks(uint32_t formatFlags, const std::vector<uint8_t> &data)
{
    constexpr uint32_t kBlockBytes = 4096;
    std::vector<uint8_t> out(kBlockBytes);
    Mixer mixer(formatFlags, 44100, 32, out.data(), kBlockBytes);
    std::vector<SampleRecord> effects(20);
    for (uint32_t i = 0; i < effects.size(); ++i) {
        SampleRecord &effect = effects[i];
        effect.data = data.data();
        effect.length = static_cast<uint32_t>(data.size()) - 64 * i;
        effect.loopStart = 96 * i;
        effect.loopLength = 40 + 300 * (i % 7);
        effect.rate = 3000 + 9100 * i;
        const uint32_t loop = i % 3 == 0 ? 0 : i % 3 == 1 ? LOOP_FORWARD : LOOP_PINGPONG;
        effect.format = loop | (i % 2 ? SAMPLE_16BIT : 0);
        const uint16_t pan = i % 8 == 7 ? kSurroundPan : uint16_t(i * 13);
        mixer.PlaySample(&effect, pan, int16_t(20 + i * 2));
    }
    std::vector<uint8_t> blocks;
    for (int block = 0; block < 8; ++block) {
        mixer.MixBlock();
        blocks.insert(blocks.end(), out.begin(), out.end());
    }
    return blocks;
}

TEST(MixerInstructionSets, EveryFormMixesTheScalarBytes)
{
    std::vector<uint8_t> data(8192);
    uint32_t seed = 99;
    for (uint8_t &byte : data) {
        seed = seed * 1103515245 + 12345;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    const MixIsa before = MixInstructionSet();
    for (uint32_t formatFlags : { MIXER_16BIT | MIXER_STEREO, MIXER_16BIT, uint32_t(MIXER_STEREO) }) {
        SetMixInstructionSet(MixIsa::Scalar);
        const std::vector<uint8_t> expected = MixedBlocks(formatFlags, data);
        for (MixIsa isa : kAllMixIsas) {
            if (!SetMixInstructionSet(isa)) {
                std::printf("%s is not supported on this processor: not compared\n", MixIsaName(isa));
                continue;
            }
            const std::vector<uint8_t> mixed = MixedBlocks(formatFlags, data);
            ASSERT_EQ(mixed.size(), expected.size());
            const size_t differs
                = size_t(std::mismatch(mixed.begin(), mixed.end(), expected.begin()).first - mixed.begin());
            EXPECT_EQ(differs, mixed.size())
                << MixIsaName(isa) << ", format " << formatFlags << ": first byte that differs";
        }
    }
    SetMixInstructionSet(before);
}

} // namespace
} // namespace tarn
