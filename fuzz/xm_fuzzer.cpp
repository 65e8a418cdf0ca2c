// xm_fuzzer.cpp -- the XM loader on arbitrary bytes, and a module that loads played for a few
// hundred ticks and mixed
#include "engine/music/xm_loader.h"
#include "engine/music/xm_mixing.h"
#include "engine/music/xm_player.h"
#include "engine/sound/mixer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A small block (64 frames of stereo) so that blocks and ticks interleave in every way.
    constexpr uint32_t kBlockBytes = 256;
    uint8_t out[kBlockBytes];
    tarn::Mixer mixer(tarn::MIXER_16BIT | tarn::MIXER_STEREO, 44100, 4, out, kBlockBytes);
    tarn::XmModule module;
    tarn::MemorySource source(data, size);
    if (!tarn::XmLoad(source, module))
        return 0;
    if (tarn::AttachPlayer(mixer, module) != 0)
        return 0;
    // Bounded by ticks, not time: a speed-0 song or an endless loop ends here too. Ticks run
    // without mixing, with a block mixed every few ticks so that the channels are read as well.
    for (int tick = 0; tick < 400; ++tick) {
        tarn::PlayerTick(module);
        if (tick % 8 == 0)
            mixer.MixBlock();
    }
    tarn::XmFree(module);
    tarn::XmFree(module);
    return 0;
}
