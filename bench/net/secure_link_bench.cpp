// secure_link_bench.cpp -- the cost of a secure link's greeting and of one sealed packet through it
#include "net/memory_pipe.h"
#include "net/secure_link.h"
#include "net/secure_wire.h"

#include <benchmark/benchmark.h>

#include <string>

namespace tarn {
namespace {

// Drives both greetings over `pipe` until both are done; a side that is done receives, as a game
// does, and so answers the other side's pings.
bool Greet(MemoryPipe &pipe, SecureLink &host, SecureLink &joiner)
{
    std::string error;
    ConnectProgress hostProgress = ConnectProgress::Waiting;
    ConnectProgress joinerProgress = ConnectProgress::Waiting;
    uint8_t buffer[kMaxPacketBytes];
    size_t size = 0;
    for (int step = 0; step < 1000; ++step) {
        hostProgress = host.AwaitProof(5000, 0, error);
        joinerProgress = joiner.AwaitProof(5000, 0, error);
        if (hostProgress == ConnectProgress::Done && joinerProgress == ConnectProgress::Done)
            return true;
        if (hostProgress == ConnectProgress::Done)
            host.Receive(buffer, sizeof buffer, size);
        if (joinerProgress == ConnectProgress::Done)
            joiner.Receive(buffer, sizeof buffer, size);
        pipe.Advance(1);
    }
    return false;
}

// Both sides' whole greeting over a pipe without delay: the key agreement, the confirmations and
// the five pings, as the processor sees it.
void BM_Greeting(benchmark::State &state)
{
    for (auto _ : state) {
        MemoryPipe pipe;
        SecureLink host(pipe[0], true, "2MX", "K7QF bench", [&pipe] { return pipe.NowMs(); });
        SecureLink joiner(pipe[1], false, "2MX", "K7QF bench", [&pipe] { return pipe.NowMs(); });
        if (!Greet(pipe, host, joiner))
            state.SkipWithError("the greeting did not finish");
    }
}
BENCHMARK(BM_Greeting)->Unit(benchmark::kMicrosecond);

// One frame's inputs packet (a typical 40 bytes) sealed, sent, opened and delivered.
void BM_SealedPacket(benchmark::State &state)
{
    MemoryPipe pipe;
    SecureLink host(pipe[0], true, "2MX", "K7QF bench", [&pipe] { return pipe.NowMs(); });
    SecureLink joiner(pipe[1], false, "2MX", "K7QF bench", [&pipe] { return pipe.NowMs(); });
    if (!Greet(pipe, host, joiner))
        state.SkipWithError("the greeting did not finish");
    uint8_t buffer[kMaxPacketBytes] = {};
    size_t size = 0;
    for (auto _ : state) {
        host.Send(buffer, 40, false);
        if (!joiner.Receive(buffer, sizeof buffer, size)) {
            state.SkipWithError("the packet did not arrive");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 40);
}
BENCHMARK(BM_SealedPacket);

} // namespace
} // namespace tarn
