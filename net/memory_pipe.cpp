// memory_pipe.cpp -- an impaired datagram pipe inside one process
#include "net/memory_pipe.h"

#include <algorithm>

namespace tarn {

MemoryPipe::MemoryPipe(const Impairment &impairment)
    : impairment(impairment)
    , state(impairment.seed ? impairment.seed : 1)
{
    for (int side = 0; side < 2; ++side) {
        // Each end reaches the queues, clock and draws through this pointer back to its pipe.
        ends[side].pipe = this;
        ends[side].side = side;
    }
}

uint32_t MemoryPipe::Random() { return NextImpairmentDraw(state); }

void MemoryPipe::Queue(int to, const uint8_t *data, size_t size)
{
    // span is the number of possible delays: min 20 and max 50 give 31, so due falls from now+20
    // to now+50. With min above max, span is 1 and the delay is exactly minDelay.
    const uint32_t span = impairment.maxDelay - std::min(impairment.minDelay, impairment.maxDelay) + 1;
    const uint64_t due = now + impairment.minDelay + Random() % span;
    // Kept in order of arrival: a shorter delay overtakes, which is how datagrams get reordered.
    auto at = std::upper_bound(
        inFlight[to].begin(), inFlight[to].end(), due, [](uint64_t d, const InFlight &p) { return d < p.due; });
    // upper_bound puts a datagram after any with the same due, so equal delays keep their send
    // order.
    inFlight[to].insert(at, InFlight { due, std::vector<uint8_t>(data, data + size) });
}

void MemoryPipe::End::SendDatagram(const uint8_t *data, size_t size)
{
    MemoryPipe &p = *pipe;
    // lastSent and sentCount count a datagram even when it is then dropped or cut.
    lastSent.assign(data, data + size);
    ++sentCount;
    // While cut, the drop draw is skipped, so cutting changes the draws that follow.
    if (p.cut || p.Random() % 100 < p.impairment.dropPercent)
        return;
    p.Queue(1 - side, data, size);
    // The duplicate gets its own delay draw, so it may arrive before or after the first copy.
    if (p.Random() % 100 < p.impairment.duplicatePercent)
        p.Queue(1 - side, data, size);
}

bool MemoryPipe::End::ReceiveDatagram(uint8_t *buffer, size_t capacity, size_t &size)
{
    auto &queue = pipe->inFlight[side];
    // Only the front needs checking, because the queue is sorted by due.
    if (queue.empty() || queue.front().due > pipe->now)
        return false;
    const std::vector<uint8_t> &bytes = queue.front().bytes;
    size = bytes.size();
    // A datagram longer than capacity is cut to capacity, but size gives its full length and it is
    // still removed.
    std::copy_n(bytes.begin(), std::min(size, capacity), buffer);
    queue.pop_front();
    return true;
}

void MemoryPipe::End::WaitDatagram(uint32_t ms)
{
    const auto &queue = pipe->inFlight[side];
    const uint64_t until = pipe->now + ms;
    // The clock never goes back: when the front is already due, now stays; with nothing queued it
    // moves the full ms.
    pipe->now = queue.empty() ? until : std::max(pipe->now, std::min(until, queue.front().due));
}

void MemoryPipe::End::Inject(const std::vector<uint8_t> &bytes)
{
    // Due now and placed first, so the next ReceiveDatagram returns it before anything else,
    // without any drop, duplicate or delay draw.
    pipe->inFlight[side].push_front({ pipe->now, bytes });
}

} // namespace tarn
