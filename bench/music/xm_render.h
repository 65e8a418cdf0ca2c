// xm_render.h -- renders a module through the mixer for the benchmarks and the peer comparison
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

// Every .xm file of the corpus, sorted by name; empty when the corpus is absent.
std::vector<std::string> CorpusModules();
// The bytes of a file; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string &path);

// 44100 Hz 16-bit stereo, in MixBlock's 1/16-second blocks of 2756 frames.
constexpr uint32_t kRenderRate = 44100;
constexpr uint32_t kRenderBlockFrames = 2756;

// Loads `file` and mixes `frames` output frames of it (whole blocks); false when it does not
// load. `checksum` receives a sum of the output so that nothing is optimised away.
bool RenderModule(const std::vector<uint8_t> &file, uint64_t frames, uint64_t &checksum);

} // namespace tarn
