// picture_peers.cpp -- the corpus pictures decoded from memory by Image::Load, giflib and
// SDL2_image
#include "bench/image/picture_files.h"

#include "engine/image/image.h"

#include <SDL_image.h>
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarn::bench {
namespace {

// Seconds per call of `decode`: the median of 7 batches, each repeated until it lasts 20 ms.
double SecondsPerDecode(const std::function<void()> &decode)
{
    using Clock = std::chrono::steady_clock;
    // This first call is not timed.
    decode(); // warm the caches and the allocator
    size_t repeats = 1;
    // The batch size doubles until one batch lasts at least 20 ms; for a 3 ms decode the batches
    // take 3, 6, 12 and then 24 ms, which stops the loop with repeats at 8.
    for (;;) {
        const auto start = Clock::now();
        for (size_t i = 0; i < repeats; ++i)
            decode();
        if (Clock::now() - start >= std::chrono::milliseconds(20))
            break;
        repeats *= 2;
    }
    std::vector<double> batches;
    // Seven batches of that same size each give seconds per call, so one slow batch cannot decide
    // the result.
    for (int batch = 0; batch < 7; ++batch) {
        const auto start = Clock::now();
        for (size_t i = 0; i < repeats; ++i)
            decode();
        batches.push_back(std::chrono::duration<double>(Clock::now() - start).count() / repeats);
    }
    std::sort(batches.begin(), batches.end());
    // After sorting, index 3 of the 7 is the median.
    return batches[batches.size() / 2];
}

// True when Load returns nonzero; the decoded picture is dropped along with the Image.
bool DecodeOurs(const PictureFile &file)
{
    MemorySource source(file.bytes.data(), file.bytes.size());
    Image image;
    return image.Load(source) != 0;
}

// A cursor over the file bytes for giflib's read callback; `at` counts the bytes already handed
// out.
struct MemoryReader {
    const uint8_t *data;
    size_t size;
    size_t at;
};

int ReadFromMemory(GifFileType *gif, GifByteType *out, int count)
{
    auto *memory = static_cast<MemoryReader *>(gif->UserData);
    // At most the bytes that remain are copied, so a read near the end returns fewer than `count`
    // bytes.
    const size_t n = std::min(static_cast<size_t>(count), memory->size - memory->at);
    std::memcpy(out, memory->data + memory->at, n);
    memory->at += n;
    return static_cast<int>(n);
}

// The first image only, into one buffer of palette indexes, as Image::Load does.
bool DecodeGiflib(const PictureFile &file)
{
    MemoryReader memory { file.bytes.data(), file.bytes.size(), 0 };
    int error = 0;
    GifFileType *gif = DGifOpen(&memory, ReadFromMemory, &error);
    if (!gif)
        return false;
    bool decoded = false;
    GifRecordType record;
    // Records are walked until the first image description.
    while (DGifGetRecordType(gif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *extension = nullptr;
            if (DGifGetExtension(gif, &code, &extension) != GIF_OK)
                break;
            // Extensions are skipped one sub-block at a time; giflib sets `extension` to null
            // after the last sub-block, which ends the loop.
            while (extension && DGifGetExtensionNext(gif, &extension) == GIF_OK) { }
            continue;
        }
        // Any other record, or a descriptor that fails to read, ends the walk with `decoded` still
        // false.
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK)
            break;
        const size_t width = static_cast<size_t>(gif->Image.Width);
        const size_t height = static_cast<size_t>(gif->Image.Height);
        std::vector<GifPixelType> pixels(width * height);
        // A single call reads all width × height indexes of the frame.
        decoded = DGifGetLine(gif, pixels.data(), static_cast<int>(pixels.size())) == GIF_OK;
        // Later frames are never read.
        break;
    }
    // The handle is closed on both the success and the failure path.
    DGifCloseFile(gif, &error);
    return decoded;
}

bool DecodeSdlImage(const PictureFile &file)
{
    SDL_RWops *rw = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()));
    // The kind taken from the folder picks the typed loader, so SDL_image does not have to detect
    // the format.
    SDL_Surface *surface = file.gif ? IMG_LoadGIF_RW(rw) : IMG_LoadPCX_RW(rw);
    // The typed loaders leave the stream open, so it is closed here.
    SDL_RWclose(rw);
    const bool decoded = surface != nullptr;
    SDL_FreeSurface(surface);
    return decoded;
}

} // namespace
} // namespace tarn::bench

int main()
{
    using namespace tarn::bench;
    const std::vector<PictureFile> files = LoadPictureFiles(TARN_CORPUS_DIR);
    if (files.empty()) {
        std::printf("no corpus pictures under %s\n", TARN_CORPUS_DIR);
        return 1;
    }
    // Maps each peer to its ratios of peer time to our time; std::map prints the summaries in name
    // order.
    std::map<std::string, std::vector<double>> speedups;
    std::printf("%-52s %12s %12s %8s\n", "case", "ours_s", "peer_s", "speedup");
    auto compare = [&](const char *peer, const PictureFile &file, bool (*decode)(const PictureFile &)) {
        const std::string name = std::string(peer) + ":" + file.name;
        // A peer that refuses a picture stops early: its time would say nothing, so the case
        // is left out of the median.
        if (!DecodeOurs(file) || !decode(file)) {
            std::printf("%-52s %12s %12s %8s\n", name.c_str(), "-", "refused", "-");
            return;
        }
        const double ours = SecondsPerDecode([&] { DecodeOurs(file); });
        const double theirs = SecondsPerDecode([&] { decode(file); });
        // A ratio above 1 means ours is faster; for example 5.000e-04 s against 1.250e-04 s prints
        // 4.00.
        std::printf("%-52s %12.3e %12.3e %8.2f\n", name.c_str(), ours, theirs, theirs / ours);
        speedups[peer].push_back(theirs / ours);
    };
    for (const PictureFile &file : files) {
        // Only GIF pictures go to giflib; SDL2_image gets both kinds.
        if (file.gif)
            compare("giflib", file, DecodeGiflib);
        compare("SDL2_image", file, DecodeSdlImage);
    }
    for (auto &[peer, values] : speedups) {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        // For an even count the two middle values are averaged: {1.2, 1.5, 2.0, 3.1} gives (1.5 +
        // 2.0) / 2 = 1.75.
        const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        std::printf("speedup vs %s: %.2f (median of %zu cases)\n", peer.c_str(), median, n);
    }
    return 0;
}
