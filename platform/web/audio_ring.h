// audio_ring.h -- sound on its way from the program to the page's audio thread: stereo float
// frames in a ring of shared memory, one writer and one reader, no lock on either side
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarn {

// The counters the reader and the writer share, at the start of the ring's shared block. The
// page's audio worklet (page/tarnholme-audio.js) reads and writes them with Atomics at these
// offsets, so the layout is fixed: six 32-bit words.
struct AudioRingCounters {
    std::atomic<uint32_t> written { 0 }; // writer: frames ever published (wraps)
    std::atomic<uint32_t> read { 0 }; // reader: frames ever taken (wraps)
    std::atomic<uint32_t> playedBlocks { 0 }; // reader: render quanta it played from the ring
    std::atomic<uint32_t> lostBlocks { 0 }; // reader: quanta it found short, once sound had begun
    std::atomic<uint32_t> peak { 0 }; // reader: the loudest sample seen, × 32768
    uint32_t capacity = 0; // frames, a power of two
};
static_assert(sizeof(AudioRingCounters) == 24, "the page reads six 32-bit words");

class AudioRing {
public:
    // A ring of at least `frames` frames (rounded up to a power of two, so that the counters may
    // wrap freely).
    explicit AudioRing(uint32_t frames);

    uint32_t Capacity() const { return counters.capacity; }
    // Frames published and not yet taken.
    uint32_t Queued() const
    {
        return counters.written.load(std::memory_order_relaxed) - counters.read.load(std::memory_order_acquire);
    }
    // Writer: the frame `k` places after the last published one, as two floats (left, right);
    // k < Capacity() - Queued().
    float *Slot(uint32_t k)
    {
        return samples.data() + 2 * ((counters.written.load(std::memory_order_relaxed) + k) & (counters.capacity - 1));
    }
    // Writer: hands the next `frames` filled slots to the reader.
    void Publish(uint32_t frames) { counters.written.fetch_add(frames, std::memory_order_release); }

    AudioRingCounters counters;
    std::vector<float> samples; // Capacity() frames, left and right interleaved
};

} // namespace tarn
