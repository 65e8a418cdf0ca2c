// render.cpp -- mixing a watched module block by block into a WAV file
#include "tools/xmplay/render.h"

#include "engine/music/xm_loader.h"
#include "engine/music/xm_mixing.h"
#include "engine/sound/mixer.h"
#include "engine/sound/sound_system.h"
#include "formats/wav_writer.h"
#include "tools/xmplay/module_file.h"

#include <algorithm>
#include <vector>

namespace tarn {
namespace {

// The mixer of a render: one device block (1/16 s) of the chosen format per MixBlock.
struct RenderMixer {
    // Members are built in declaration order, so `block` exists before `mixer` takes its pointer
    // and size. For example, stereo 16-bit gives 4 bytes per frame.
    explicit RenderMixer(const RenderSettings &settings)
        : flags(RenderMixerFlags(settings))
        , bytesPerFrame((settings.mono ? 1 : 2) * (settings.eightBit ? 1 : 2))
        , blockBytes(SoundBlockBytes(settings.rate, settings.mono ? 0 : 1, settings.eightBit ? 8 : 16))
        , block(blockBytes)
        , mixer(flags, settings.rate, 0, block.data(), blockBytes)
    {
    }
    uint32_t flags;
    uint32_t bytesPerFrame;
    uint32_t blockBytes;
    // The buffer each MixBlock fills; it must stay declared before `mixer`, which is handed
    // block.data().
    std::vector<uint8_t> block;
    Mixer mixer;
};

RenderResult Refused(std::string reason)
{
    RenderResult result;
    result.error = std::move(reason);
    return result;
}

} // namespace

uint64_t RenderFrameLimit(const RenderSettings &settings)
{
    // A non-positive `seconds` means no cap. For example, 2.5 s at 44100 gives 110250 frames; the
    // 0.5 rounds to the nearest frame.
    const double seconds = settings.seconds > 0 ? std::min(settings.seconds, kLongestSongSeconds) : kLongestSongSeconds;
    return static_cast<uint64_t>(seconds * settings.rate + 0.5);
}

uint32_t RenderMixerFlags(const RenderSettings &settings)
{
    return (settings.eightBit ? 0 : MIXER_16BIT) | (settings.mono ? 0 : MIXER_STEREO);
}

uint64_t MeasureSongFrames(
    const std::string &modulePath, uint32_t mixerFlags, uint32_t rate, uint32_t loops, uint64_t maxFrames)
{
    // Only the player's ticks run: the mixer needs no output and next to no mixing buffer.
    Mixer mixer(mixerFlags, rate, 0, nullptr, 4);
    XmModule module;
    // A load failure yields 0, the same value callers see for an empty total.
    if (!XmLoadFile(modulePath.c_str(), module))
        return 0;
    // The module is freed after PlayToEnd in every case that loaded it.
    const uint64_t frames = PlayToEnd(mixer, module, loops, maxFrames).frames;
    XmFree(module);
    return frames;
}

RenderResult RenderToWav(const std::string &modulePath, const std::string &wavPath, const RenderSettings &settings,
    const RenderProgress &progress)
{
    RenderMixer render(settings);
    WatchedModule module(settings.loops);
    std::string refusal;
    if (!LoadModuleFile(modulePath, module, refusal))
        return Refused(refusal);
    if (AttachPlayer(render.mixer, module) < 0) {
        XmFree(module);
        return Refused(modulePath + ": the module cannot be played");
    }
    const uint64_t limit = RenderFrameLimit(settings);
    // Measuring loads and plays the song a second time, so it is skipped when nobody reports
    // progress; total stays 0 then.
    const uint64_t total
        = progress ? MeasureSongFrames(modulePath, render.flags, settings.rate, settings.loops, limit) : 0;

    WavFileWriter wav;
    const AudioFormat format { settings.rate, static_cast<uint16_t>(settings.mono ? 1 : 2),
        static_cast<uint16_t>(settings.eightBit ? 8 : 16) };
    if (!wav.Open(wavPath, format)) {
        XmFree(module);
        return Refused(wav.Error());
    }
    RenderResult result;
    result.ok = true;
    // For example, a 4-byte stereo 16-bit frame divides the block into whole frames.
    const uint32_t blockFrames = render.blockBytes / render.bytesPerFrame;
    while (result.frames < limit) {
        render.mixer.MixBlock();
        // The watch saw the ending row inside this block: the song stops at that row's first frame.
        const uint64_t stop = module.watch.Ended() ? std::min(limit, module.watch.EndFrame()) : limit;
        // Only the frames up to `stop` are written, so the last block is cut at the song's end or
        // at the limit.
        const uint64_t frames = std::min<uint64_t>(blockFrames, stop - result.frames);
        if (!wav.Write(render.block.data(), frames * render.bytesPerFrame)) {
            result.ok = false;
            break;
        }
        result.frames += frames;
        if (progress)
            progress(result.frames, total);
        // Once the watch has ended and its frame is reached, further blocks would only be silence
        // or past the end.
        if (module.watch.Ended() && result.frames >= stop)
            break;
    }
    // An end the watch saw beyond the limit counts as Limit, since the written file stops at the
    // limit.
    result.end = module.watch.Ended() && module.watch.EndFrame() <= limit ? module.watch.End() : SongEndKind::Limit;
    DetachPlayer(render.mixer, module);
    XmFree(module);
    // The file is closed even after a failed write, and the writer's error is reported for either
    // failure.
    const bool closed = wav.Close();
    if (!closed || !result.ok)
        return Refused(wav.Error());
    return result;
}

} // namespace tarn
