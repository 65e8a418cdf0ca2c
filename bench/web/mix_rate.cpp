// mix_rate.cpp -- voice frames mixed per second under each instruction set this build has: the
// same program built for the desktop and for WebAssembly (run by node), so that the two compare
#include "bench/sound/busy_voices.h"
#include "engine/sound/mix_isa.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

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

// The busy voices of bench/sound's BM_MixBlock32Voices. Returns millions of voice frames per
// second, the best of ten runs of a twentieth of a second of processor time.
double VoiceFramesPerSecond()
{
    BusyVoices voices;
    double best = 0;
    uint32_t checksum = 0;
    for (int run = 0; run < 10; ++run) {
        uint64_t blocks = 0;
        const double start = ProcessorSeconds();
        double seconds = 0;
        while (seconds < 0.05) {
            for (int i = 0; i < 4; ++i)
                voices.mixer.MixBlock();
            blocks += 4;
            checksum += voices.out[blocks % BusyVoices::kBlockBytes];
            seconds = ProcessorSeconds() - start;
        }
        const double rate = double(blocks) * double(voices.FramesPerBlock()) / seconds / 1e6;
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
