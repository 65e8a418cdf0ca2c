// memory_transport.cpp -- an impaired connection inside one process
#include "net/memory_transport.h"

#include <algorithm>

namespace tarn {

MemoryLink::MemoryLink(const Impairment &impairment)
    : impairment(impairment)
    , state(impairment.seed ? impairment.seed : 1)
{
    for (int side = 0; side < 2; ++side) {
        ends[side].link = this;
        ends[side].side = side;
    }
}

uint32_t MemoryLink::Random() { return NextImpairmentDraw(state); }

void MemoryLink::Queue(int to, const uint8_t *data, size_t size, bool reliable)
{
    // span is the number of possible delays, from minDelay to maxDelay; with min above max it is
    // 1.
    const uint32_t span = impairment.maxDelay - std::min(impairment.minDelay, impairment.maxDelay) + 1;
    uint64_t due = tick + impairment.minDelay + Random() % span;
    // Reliable packets keep their order and are never lost.
    if (reliable) {
        // A reliable packet is never due before the previous reliable one to the same side: if
        // that was due at tick 30 and this draws 12, it is due at 30 too.
        due = std::max(due, lastReliableDue[to]);
        lastReliableDue[to] = due;
    }
    // Reliable packets carry sequence 0; unreliable ones are numbered from 1 per direction, and a
    // duplicate takes a new number.
    InFlight packet { due, reliable ? 0 : ++sent[to], reliable, std::vector<uint8_t>(data, data + size) };
    // Kept in order of arrival: a shorter delay overtakes, which is how packets get reordered.
    auto at = std::upper_bound(
        inFlight[to].begin(), inFlight[to].end(), due, [](uint64_t d, const InFlight &p) { return d < p.due; });
    // upper_bound puts a packet after any with the same due, so the reliable ones, with equal or
    // later dues, keep their send order.
    inFlight[to].insert(at, std::move(packet));
}

void MemoryLink::End::Send(const uint8_t *data, size_t size, bool reliable)
{
    MemoryLink &l = *link;
    // Once closed, a send is lost silently in both directions and draws nothing.
    if (l.closed)
        return;
    const int to = 1 - side;
    // Reliable packets skip the drop and duplicate draws; the delay draw in Queue is still taken.
    if (!reliable && l.Random() % 100 < l.impairment.dropPercent)
        return;
    l.Queue(to, data, size, reliable);
    if (!reliable && l.Random() % 100 < l.impairment.duplicatePercent)
        l.Queue(to, data, size, reliable);
}

bool MemoryLink::End::Receive(uint8_t *buffer, size_t capacity, size_t &size)
{
    MemoryLink &l = *link;
    auto &queue = l.inFlight[side];
    // The loop goes on past stale unreliable packets it discards, until one is delivered or none
    // is due.
    while (!queue.empty() && queue.front().due <= l.tick) {
        InFlight packet = std::move(queue.front());
        queue.pop_front();
        // Sequenced: an unreliable packet older than one already delivered is dropped.
        if (!packet.reliable) {
            // An unreliable packet no newer than the newest delivered is discarded: if 5 has
            // arrived, a late 3 is dropped.
            if (packet.sequence <= l.newestDelivered[side] && packet.sequence != 0)
                continue;
            // Reliable packets leave newestDelivered as it is.
            l.newestDelivered[side] = packet.sequence;
        }
        size = packet.bytes.size();
        // A packet longer than capacity is cut to capacity, though size gives its full length.
        std::copy_n(packet.bytes.begin(), std::min(size, capacity), buffer);
        return true;
    }
    return false;
}

void MemoryLink::End::Inject(const std::vector<uint8_t> &bytes)
{
    // Marked reliable with sequence 0, so sequencing never drops it, and it is due now and placed
    // ahead of everything queued.
    link->inFlight[side].push_front({ link->tick, 0, true, bytes });
}

} // namespace tarn
