// xm_render.cpp -- a module loaded from memory and mixed block by block, as the streaming thread does
#include "bench/music/xm_render.h"

#include "engine/music/xm_loader.h"
#include "engine/music/xm_mixing.h"
#include "engine/music/xm_player.h"
#include "engine/sound/mixer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarn {

std::vector<std::string> CorpusModules()
{
    std::vector<std::string> files;
    const std::filesystem::path dir = std::filesystem::path(TARN_CORPUS_DIR) / "xm";
    std::error_code error;
    // The error_code overload turns a missing folder into an empty loop instead of an exception.
    for (const auto &entry : std::filesystem::directory_iterator(dir, error)) {
        // Only files whose extension is exactly ".xm" are listed.
        if (entry.path().extension() == ".xm")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> ReadWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool RenderModule(const std::vector<uint8_t> &file, uint64_t frames, uint64_t &checksum)
{
    // Four bytes per frame (two channels of 16 bits), so 2756 frames make 11024 bytes.
    constexpr uint32_t kBlockBytes = kRenderBlockFrames * 4;
    std::vector<uint8_t> out(kBlockBytes);
    Mixer mixer(MIXER_16BIT | MIXER_STEREO, kRenderRate, 32, out.data(), kBlockBytes);
    XmModule module;
    MemorySource source(file.data(), file.size());
    // A negative value from AttachPlayer means failure, and so does a failed XmLoad.
    if (!XmLoad(source, module) || AttachPlayer(mixer, module) < 0)
        return false;
    uint64_t sum = 0;
    // Blocks are always whole, so the frames mixed can slightly exceed `frames`.
    for (uint64_t done = 0; done < frames; done += kRenderBlockFrames) {
        mixer.MixBlock();
        // Two bytes of each block are read into the sum, so the mixing cannot be optimised away.
        sum += out[kBlockBytes / 2] + out[kBlockBytes - 1];
    }
    checksum = sum;
    return true;
}

} // namespace tarn
