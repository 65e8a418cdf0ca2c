// memory_transport.h -- two ends of a connection inside one process, with a deterministic
// impairment (delay, loss, duplicates, reordering), for tests of the session
#pragma once

#include "net/transport.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace tarn {

// The impairment's draws: xorshift32, small and the same sequence everywhere.
inline uint32_t NextImpairmentDraw(uint32_t &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// How unreliable packets fare on the way; every choice comes from the seed, so a run repeats.
struct Impairment {
    uint32_t minDelay = 0; // in ticks of the link
    uint32_t maxDelay = 0;
    uint32_t dropPercent = 0;
    uint32_t duplicatePercent = 0;
    uint32_t seed = 1;
};

class MemoryLink {
public:
    explicit MemoryLink(const Impairment &impairment = {});

    class End final : public Transport {
    public:
        void Send(const uint8_t *data, size_t size, bool reliable) override;
        bool Receive(uint8_t *buffer, size_t capacity, size_t &size) override;
        void Wait(uint32_t) override { }
        bool Closed() const override { return link->closed; }
        // Puts raw bytes on the way to this end as if the peer had sent them, unimpaired.
        void Inject(const std::vector<uint8_t> &bytes);

    private:
        friend class MemoryLink;
        MemoryLink *link = nullptr;
        int side = 0;
    };

    End &operator[](int side) { return ends[side]; }
    // Moves time on by one tick: packets whose delay has passed become receivable.
    void Tick() { ++tick; }
    // Closes both ends, as a lost connection does.
    void Close() { closed = true; }

private:
    struct InFlight {
        uint64_t due;
        uint64_t sequence; // per direction, for the unreliable ones
        bool reliable;
        std::vector<uint8_t> bytes;
    };
    uint32_t Random();
    void Queue(int to, const uint8_t *data, size_t size, bool reliable);

    Impairment impairment;
    uint32_t state;
    uint64_t tick = 0;
    bool closed = false;
    End ends[2];
    std::deque<InFlight> inFlight[2]; // towards end 0 and end 1
    uint64_t sent[2] = { 0, 0 };
    uint64_t newestDelivered[2] = { 0, 0 };
    uint64_t lastReliableDue[2] = { 0, 0 };
};

} // namespace tarn
