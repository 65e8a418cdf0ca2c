// memory_pipe.h -- two ends of a datagram pipe inside one process, on a clock of its own, with a
// deterministic impairment (delay, loss, duplicates, reordering), for tests of what runs on a pipe
#pragma once

#include "net/datagram_pipe.h"
#include "net/memory_transport.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace tarn {

// Delays in the Impairment are in milliseconds of the pipe's clock. Every datagram may be lost,
// duplicated or overtaken, and every choice comes from the seed, so a run repeats.
class MemoryPipe {
public:
    explicit MemoryPipe(const Impairment &impairment = {});

    class End final : public DatagramPipe {
    public:
        void SendDatagram(const uint8_t *data, size_t size) override;
        bool ReceiveDatagram(uint8_t *buffer, size_t capacity, size_t &size) override;
        // Moves the pipe's clock on, up to `ms`, to when the next datagram for this end arrives.
        void WaitDatagram(uint32_t ms) override;
        // Puts raw bytes first on the way to this end, unimpaired, as if they came from the peer.
        void Inject(const std::vector<uint8_t> &bytes);
        // The last datagram this end sent, as it went out.
        const std::vector<uint8_t> &LastSent() const { return lastSent; }
        uint64_t SentCount() const { return sentCount; }

    private:
        friend class MemoryPipe;
        MemoryPipe *pipe = nullptr;
        int side = 0;
        std::vector<uint8_t> lastSent;
        uint64_t sentCount = 0;
    };

    End &operator[](int side) { return ends[side]; }
    uint64_t NowMs() const { return now; }
    void Advance(uint64_t ms) { now += ms; }
    // While cut, whatever is sent is lost.
    void Cut(bool cut) { this->cut = cut; }

private:
    struct InFlight {
        uint64_t due;
        std::vector<uint8_t> bytes;
    };
    uint32_t Random();
    void Queue(int to, const uint8_t *data, size_t size);

    Impairment impairment;
    uint32_t state;
    uint64_t now = 0;
    bool cut = false;
    End ends[2];
    std::deque<InFlight> inFlight[2]; // towards end 0 and end 1, in order of arrival
};

} // namespace tarn
