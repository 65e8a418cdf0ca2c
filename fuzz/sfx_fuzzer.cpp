// sfx_fuzzer.cpp -- the effect bank on arbitrary bytes: every effect index played and mixed
#include "engine/music/sfx_bank.h"
#include "engine/sound/mixer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto bank = tarn::SfxBankFromBytes({ data, size });
    if (!bank)
        return 0;
    (void)tarn::DescribeRefusedEffects(*bank);
    // Small blocks of stereo 16-bit output (64 frames), the surround and mono routines included by
    // the pans. Every block runs the same code whatever its length; longer ones only spent the
    // fuzzer's time converting samples.
    constexpr uint32_t kBlockBytes = 256;
    std::vector<uint8_t> out(kBlockBytes);
    tarn::Mixer mixer(tarn::MIXER_16BIT | tarn::MIXER_STEREO, 44100, 32, out.data(), kBlockBytes);
    for (int32_t index = 0; index <= 300; ++index) {
        tarn::SampleRecord record;
        if (bank->Effect(index, record)) {
            const uint16_t pan = index % 7 == 6 ? tarn::kSurroundPan : uint16_t(index * 37 % 257);
            mixer.PlaySample(&record, pan, int16_t(index % 65));
        }
        if (index % 32 == 31)
            mixer.MixBlock();
    }
    for (int block = 0; block < 4; ++block)
        mixer.MixBlock();
    mixer.Release();
    return 0;
}
