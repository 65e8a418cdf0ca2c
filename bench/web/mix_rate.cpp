// mix_rate.cpp -- voice frames mixed per second under each instruction set this build has: the
// same program built for the desktop and for WebAssembly (run by node), so that the two compare
#include "engine/sound/mix_isa.h"
#include "engine/sound/mixer.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace {

using namespace tarn;

// Processor time in seconds, so that what the scheduler gives other work on a shared machine is
// not counted: this thread's on the desktop; under node the whole process's (its other threads
// idle meanwhile), as WebAssembly has no clock of its own for it.
double ProcessorSeconds()
{
#if defined(__EMSCRIPTEN__)
    return EM_ASM_DOUBLE({
        const used = process.cpuUsage();
        return (used.user + used.system) / 1e6;
    });
#else
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

constexpr int kVoices = 32;

// The whole-block load of bench/sound's BM_MixBlock32Voices: 32 looping effects of both widths at
// rates from 8363 to 44100 Hz across the field (two in surround), 1/16 s blocks of 44100 Hz 16-bit
// stereo. Returns millions of voice frames per second, the best of ten runs of a twentieth of a
// second of processor time.
double VoiceFramesPerSecond()
{
    constexpr uint32_t kBlockBytes = 11024;
    constexpr uint32_t kSampleBytes = 65536;
    std::vector<uint8_t> data(kSampleBytes);
    uint32_t seed = 777;
    for (uint8_t &byte : data) {
        seed = seed * 1103515245 + 12345;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    std::vector<uint8_t> out(kBlockBytes);
    Mixer mixer(MIXER_16BIT | MIXER_STEREO, 44100, kVoices, out.data(), kBlockBytes);
    std::vector<SampleRecord> effects(kVoices);
    for (int i = 0; i < kVoices; ++i) {
        SampleRecord &effect = effects[size_t(i)];
        effect.data = data.data();
        effect.length = kSampleBytes;
        effect.loopStart = 1024 * uint32_t(i);
        effect.loopLength = kSampleBytes / 2;
        effect.rate = 8363 + 1100 * uint32_t(i);
        effect.format = (i % 3 == 2 ? LOOP_PINGPONG : LOOP_FORWARD) | (i % 2 ? SAMPLE_16BIT : 0);
        const uint16_t pan = i % 16 == 15 ? kSurroundPan : uint16_t(i * 8);
        mixer.PlaySample(&effect, pan, 48);
    }
    double best = 0;
    uint32_t checksum = 0;
    for (int run = 0; run < 10; ++run) {
        uint64_t blocks = 0;
        const double start = ProcessorSeconds();
        double seconds = 0;
        while (seconds < 0.05) {
            for (int i = 0; i < 4; ++i)
                mixer.MixBlock();
            blocks += 4;
            checksum += out[blocks % kBlockBytes];
            seconds = ProcessorSeconds() - start;
        }
        const double rate = double(blocks) * mixer.BlockFrames() * kVoices / seconds / 1e6;
        best = rate > best ? rate : best;
    }
    // Keeps the blocks observable, so that no compiler drops the mixing.
    if (checksum == 0xFFFFFFFFu)
        std::puts("");
    return best;
}

} // namespace

int main()
{
    for (MixIsa isa : kAllMixIsas) {
        if (!SetMixInstructionSet(isa))
            continue;
        std::printf("mix %s %.0f\n", MixIsaName(isa), VoiceFramesPerSecond());
    }
    return 0;
}
