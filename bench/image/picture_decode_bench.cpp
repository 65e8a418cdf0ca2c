// picture_decode_bench.cpp -- decoding each corpus picture from memory with Image::Load
#include "bench/image/picture_files.h"

#include "engine/image/image.h"

#include <benchmark/benchmark.h>

namespace tarn::bench {
namespace {

void DecodePicture(benchmark::State &state, const PictureFile *file)
{
    Image image;
    for (auto _ : state) {
        MemorySource source(file->bytes.data(), file->bytes.size());
        image.Load(source);
        benchmark::DoNotOptimize(image.pixels);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file->bytes.size()));
    state.counters["pixels/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * image.width * image.height, benchmark::Counter::kIsRate);
}

// One benchmark per accepted corpus picture, named after its file.
const bool registered = [] {
    static const std::vector<PictureFile> files = LoadPictureFiles(TARN_CORPUS_DIR);
    for (const PictureFile &file : files)
        benchmark::RegisterBenchmark(("Decode/" + file.name).c_str(), DecodePicture, &file);
    return true;
}();

} // namespace
} // namespace tarn::bench
