// secure_link_test.cpp -- the greeting proves the secret or refuses, and the match's datagrams
// arrive as sent, or not at all, over an impaired in-memory pipe on a clock the test moves
#include "net/secure_link.h"

#include "net/memory_pipe.h"
#include "net/secure_wire.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tarn {
namespace {

constexpr const char *kSecret = "2MX";
constexpr const char *kContext = "K7QF meeting 1234";

using Bytes = std::vector<uint8_t>;

// A host and a joiner on the two ends of one pipe, both on the pipe's clock.
struct Pair {
    explicit Pair(
        const Impairment &impairment = {}, std::string joinerSecret = kSecret, std::string joinerContext = kContext)
        : pipe(impairment)
        , host(pipe[0], true, kSecret, kContext, [this] { return pipe.NowMs(); })
        , joiner(pipe[1], false, std::move(joinerSecret), std::move(joinerContext), [this] { return pipe.NowMs(); })
    {
    }

    // Both greetings, a millisecond at a time, until neither waits. A side that is done goes on
    // receiving, as a game does, and so answers the other side's pings.
    void Greet(uint32_t waitMs = 5000)
    {
        for (uint32_t ms = 0; ms <= waitMs + 10 && (Waiting(hostProgress) || Waiting(joinerProgress)); ++ms) {
            Step(host, hostProgress, hostError, toHost, waitMs);
            Step(joiner, joinerProgress, joinerError, toJoiner, waitMs);
            pipe.Advance(1);
        }
    }

    static bool Waiting(ConnectProgress progress) { return progress == ConnectProgress::Waiting; }

    static void Step(
        SecureLink &link, ConnectProgress &progress, std::string &error, std::vector<Bytes> &into, uint32_t waitMs)
    {
        if (progress == ConnectProgress::Waiting)
            progress = link.AwaitProof(waitMs, 0, error);
        else if (progress == ConnectProgress::Done)
            Drain(link, into);
    }

    // Moves the clock on by `ms`, taking what each side receives.
    void Pump(uint32_t ms)
    {
        for (uint32_t i = 0; i < ms; ++i) {
            Drain(host, toHost);
            Drain(joiner, toJoiner);
            pipe.Advance(1);
        }
    }

    static void Drain(SecureLink &link, std::vector<Bytes> &into)
    {
        uint8_t buffer[kMaxPacketBytes];
        size_t size = 0;
        while (link.Receive(buffer, sizeof buffer, size))
            into.emplace_back(buffer, buffer + size);
    }

    MemoryPipe pipe;
    SecureLink host;
    SecureLink joiner;
    ConnectProgress hostProgress = ConnectProgress::Waiting;
    ConnectProgress joinerProgress = ConnectProgress::Waiting;
    std::string hostError;
    std::string joinerError;
    std::vector<Bytes> toHost;
    std::vector<Bytes> toJoiner;
};

void SendText(SecureLink &link, const std::string &text, bool reliable)
{
    link.Send(reinterpret_cast<const uint8_t *>(text.data()), text.size(), reliable);
}

Bytes Text(const std::string &text) { return Bytes(text.begin(), text.end()); }

TEST(SecureLink, GreetingAgreesMeasuresTheRoundTripAndCarriesPackets)
{
    Impairment fifteenMs;
    fifteenMs.minDelay = fifteenMs.maxDelay = 15;
    Pair pair(fifteenMs);
    pair.Greet();
    ASSERT_EQ(pair.hostProgress, ConnectProgress::Done) << pair.hostError;
    ASSERT_EQ(pair.joinerProgress, ConnectProgress::Done) << pair.joinerError;
    // 15 ms each way, seen in whole milliseconds of the test's steps.
    EXPECT_GE(pair.host.RoundTripMs(), 30u);
    EXPECT_LE(pair.host.RoundTripMs(), 32u);
    EXPECT_GE(pair.joiner.RoundTripMs(), 30u);
    EXPECT_LE(pair.joiner.RoundTripMs(), 32u);

    SendText(pair.host, "hello from the host", true);
    SendText(pair.joiner, "hello from the joiner", true);
    SendText(pair.host, "inputs", false);
    const Bytes empty;
    pair.host.Send(empty.data(), 0, false);
    const uint64_t sent = pair.pipe[0].SentCount();
    const Bytes oversized(kMaxPacketBytes + 1, 7);
    pair.host.Send(oversized.data(), oversized.size(), true);
    pair.host.Send(oversized.data(), oversized.size(), false);
    EXPECT_EQ(pair.pipe[0].SentCount(), sent) << "a packet over the limit is not sent";
    pair.Pump(100);
    EXPECT_EQ(pair.toJoiner, (std::vector<Bytes> { Text("hello from the host"), Text("inputs"), empty }));
    EXPECT_EQ(pair.toHost, (std::vector<Bytes> { Text("hello from the joiner") }));
    EXPECT_EQ(pair.host.Forged(), 0u);
    EXPECT_EQ(pair.joiner.Forged(), 0u);
}

// Loss, duplicates and reordering: the greeting still agrees, every reliable packet arrives once
// and in order, and the unreliable ones that arrive come newest-last.
TEST(SecureLink, ReliablePacketsArriveOnceInOrderOverABadPipe)
{
    const Impairment impairments[] = {
        { 0, 40, 30, 0, 7 },
        { 5, 60, 20, 25, 11 },
        { 0, 80, 50, 50, 3 },
    };
    for (const Impairment &impairment : impairments) {
        SCOPED_TRACE(impairment.seed);
        Pair pair(impairment);
        pair.Greet(20000);
        ASSERT_EQ(pair.hostProgress, ConnectProgress::Done) << pair.hostError;
        ASSERT_EQ(pair.joinerProgress, ConnectProgress::Done) << pair.joinerError;

        std::vector<Bytes> reliable;
        for (uint8_t i = 0; i < 40; ++i) {
            // Unreliable ones every frame; a reliable one now and then, several at once at times.
            const Bytes frame { 'u', i };
            pair.host.Send(frame.data(), frame.size(), false);
            if (i % 4 == 0 || (i >= 20 && i < 26)) {
                reliable.push_back({ 'r', i });
                pair.host.Send(reliable.back().data(), reliable.back().size(), true);
            }
            pair.Pump(33);
        }
        pair.Pump(3000);
        std::vector<Bytes> gotReliable;
        int lastUnreliable = -1;
        size_t unreliable = 0;
        for (const Bytes &packet : pair.toJoiner) {
            if (packet[0] == 'r') {
                gotReliable.push_back(packet);
                continue;
            }
            EXPECT_GT(packet[1], lastUnreliable) << "an older unreliable packet came after a newer one";
            lastUnreliable = packet[1];
            ++unreliable;
        }
        EXPECT_EQ(gotReliable, reliable);
        EXPECT_GT(unreliable, 0u);
        EXPECT_FALSE(pair.joiner.Closed());
    }
}

TEST(SecureLink, AWrongSecretOrContextIsRefusedOnBothSides)
{
    const struct {
        const char *secret;
        const char *context;
    } cases[] = { { "2MY", kContext }, { kSecret, "K7QF meeting 1235" }, { "", kContext } };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.secret) + " / " + c.context);
        Pair pair({}, c.secret, c.context);
        pair.Greet();
        EXPECT_EQ(pair.hostProgress, ConnectProgress::Failed);
        EXPECT_EQ(pair.joinerProgress, ConnectProgress::Failed);
        EXPECT_EQ(pair.host.Failure(), ConnectFailure::Refused);
        EXPECT_EQ(pair.joiner.Failure(), ConnectFailure::Refused);
        EXPECT_EQ(pair.hostError, "the other machine does not know the room's code");
        EXPECT_EQ(pair.joinerError, pair.hostError);
        // A refused link carries nothing.
        SendText(pair.host, "inputs", false);
        pair.Pump(50);
        EXPECT_TRUE(pair.toJoiner.empty());
    }
}

// Datagrams that are not a greeting message, or that cannot be one of the other side's, are
// ignored: one forged datagram does not end the greeting.
TEST(SecureLink, JunkDuringTheGreetingIsIgnored)
{
    Pair pair;
    uint8_t point[kPointBytes];
    uint8_t share[kConfirmBytes];
    std::fill_n(point, kPointBytes, 0xff); // not a valid encoding
    const Bytes invalid(share, share + EncodeShare(true, point, share));
    std::fill_n(point, kPointBytes, 0); // the identity
    const Bytes identity(share, share + EncodeShare(true, point, share));
    const std::vector<Bytes> junk = {
        {},
        { 1 },
        Bytes(kShareBytes - 1, 1),
        Bytes(200, 2),
        invalid,
        identity,
    };
    for (const Bytes &bytes : junk) {
        pair.pipe[0].Inject(bytes);
        pair.pipe[1].Inject(bytes);
    }
    pair.host.AwaitProof(5000, 0, pair.hostError);
    // The host's own share sent back to it is not the joiner's.
    pair.pipe[0].Inject(pair.pipe[0].LastSent());
    pair.Greet();
    EXPECT_EQ(pair.hostProgress, ConnectProgress::Done) << pair.hostError;
    EXPECT_EQ(pair.joinerProgress, ConnectProgress::Done) << pair.joinerError;
}

// After the greeting, a datagram that is not the other side's as it sent it is dropped, counted,
// and never comes out of Receive.
TEST(SecureLink, ForgedReplayedAndTruncatedDatagramsAreDroppedAndCounted)
{
    const struct {
        const char *what;
        bool reliable;
        Bytes (*mutate)(Bytes);
        bool toHost; // sent back to its sender
    } cases[] = {
        { "replayed", false, [](Bytes b) { return b; }, false },
        { "replayed reliable", true, [](Bytes b) { return b; }, false },
        { "wrong tag", false,
            [](Bytes b) {
                b.back() ^= 1;
                return b;
            },
            false },
        { "payload changed", false,
            [](Bytes b) {
                b[kSealedHeaderBytes] ^= 0x20;
                return b;
            },
            false },
        { "counter changed", false,
            [](Bytes b) {
                b[1] += 100;
                return b;
            },
            false },
        { "kind changed", false,
            [](Bytes b) {
                b[0] = static_cast<uint8_t>(WireKind::Ping);
                return b;
            },
            false },
        { "truncated", false,
            [](Bytes b) {
                b.pop_back();
                return b;
            },
            false },
        { "too short", false,
            [](Bytes b) {
                b.resize(kSealedMinBytes - 1);
                return b;
            },
            false },
        { "lengthened", false,
            [](Bytes b) {
                b.push_back(0);
                return b;
            },
            false },
        { "oversized", false,
            [](Bytes b) {
                b.resize(kMaxDatagramBytes + 50);
                return b;
            },
            false },
        { "reflected to its sender", false, [](Bytes b) { return b; }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair;
        pair.Greet();
        ASSERT_EQ(pair.joinerProgress, ConnectProgress::Done);
        SendText(pair.host, "punch", c.reliable);
        const Bytes original = pair.pipe[0].LastSent();
        pair.Pump(5);
        ASSERT_EQ(pair.toJoiner, std::vector<Bytes> { Text("punch") });
        SecureLink &target = c.toHost ? pair.host : pair.joiner;
        pair.pipe[c.toHost ? 0 : 1].Inject(c.mutate(original));
        pair.Pump(5);
        EXPECT_EQ(pair.toJoiner.size(), 1u);
        EXPECT_TRUE(pair.toHost.empty());
        EXPECT_EQ(target.Forged(), 1u);
        // The link goes on as before.
        SendText(pair.host, "again", false);
        pair.Pump(5);
        EXPECT_EQ(pair.toJoiner.back(), Text("again"));
    }
}

// Both ends export the same secret for a label, another for another label, and another meeting
// (a fresh exchange under the same code) gets other secrets again.
TEST(SecureLink, BothEndsExportTheSameSecretPerLabel)
{
    using Secret = std::array<uint8_t, 32>;
    const auto exported = [](const SecureLink &link, const char *label) {
        Secret out;
        link.ExportSecret(label, out.data());
        return out;
    };
    Pair pair;
    EXPECT_EQ(exported(pair.host, "watch key"), Secret {}) << "nothing is agreed before the greeting";
    pair.Greet();
    ASSERT_EQ(pair.hostProgress, ConnectProgress::Done) << pair.hostError;
    ASSERT_EQ(pair.joinerProgress, ConnectProgress::Done) << pair.joinerError;
    const Secret key = exported(pair.host, "watch key");
    EXPECT_NE(key, Secret {});
    EXPECT_EQ(exported(pair.joiner, "watch key"), key);
    EXPECT_EQ(exported(pair.joiner, "watch id"), exported(pair.host, "watch id"));
    EXPECT_NE(exported(pair.host, "watch id"), key);

    Pair again;
    again.Greet();
    ASSERT_EQ(again.hostProgress, ConnectProgress::Done) << again.hostError;
    EXPECT_NE(exported(again.host, "watch key"), key);
}

TEST(SecureLink, GoodbyeClosesAfterWhatWasSentBeforeIt)
{
    Impairment reordering { 0, 30, 0, 0, 5 };
    Pair pair(reordering);
    pair.Greet();
    ASSERT_EQ(pair.hostProgress, ConnectProgress::Done);
    SendText(pair.host, "quit", true);
    // Nobody drives the joiner meanwhile, so the host waits the whole time (on the pipe's clock).
    pair.host.Close(300);
    EXPECT_TRUE(pair.host.Closed());
    EXPECT_FALSE(pair.joiner.Closed());
    pair.Pump(50);
    EXPECT_EQ(pair.toJoiner, std::vector<Bytes> { Text("quit") });
    EXPECT_TRUE(pair.joiner.Closed());
    SendText(pair.host, "after", false);
    pair.Pump(50);
    EXPECT_EQ(pair.toJoiner.size(), 1u);
}

TEST(SecureLink, PingsKeepAnIdleLinkOpenAndSilenceClosesIt)
{
    Impairment twentyMs;
    twentyMs.minDelay = twentyMs.maxDelay = 10;
    Pair pair(twentyMs);
    pair.Greet();
    ASSERT_EQ(pair.hostProgress, ConnectProgress::Done);
    pair.Pump(30000);
    EXPECT_FALSE(pair.host.Closed());
    EXPECT_FALSE(pair.joiner.Closed());
    EXPECT_GE(pair.host.RoundTripMs(), 20u);
    EXPECT_LE(pair.host.RoundTripMs(), 22u);

    // The host goes quiet: nothing is sent, nothing is answered.
    pair.pipe.Cut(true);
    for (int second = 0; second < 9; ++second) {
        pair.Pump(1000);
        EXPECT_FALSE(pair.joiner.Closed()) << second;
    }
    pair.Pump(1100);
    EXPECT_TRUE(pair.joiner.Closed());
    EXPECT_TRUE(pair.host.Closed());
}

TEST(SecureLink, AnUnansweredGreetingFailsWithinItsWait)
{
    MemoryPipe pipe;
    SecureLink host(pipe[0], true, kSecret, kContext, [&] { return pipe.NowMs(); });
    std::string error;
    ConnectProgress progress = ConnectProgress::Waiting;
    int calls = 0;
    // Each call waits up to 50 ms of the pipe's clock.
    while (progress == ConnectProgress::Waiting && calls++ < 1000)
        progress = host.AwaitProof(2000, 50, error);
    EXPECT_EQ(progress, ConnectProgress::Failed);
    EXPECT_EQ(host.Failure(), ConnectFailure::Network);
    EXPECT_EQ(error, "the other machine did not answer the greeting");
    EXPECT_GE(pipe.NowMs(), 2000u);
    EXPECT_LE(pipe.NowMs(), 2050u);
    // The share went again every 100 ms, no more often.
    EXPECT_GE(pipe[0].SentCount(), 19u);
    EXPECT_LE(pipe[0].SentCount(), 21u);
    EXPECT_EQ(host.AwaitProof(2000, 50, error), ConnectProgress::Failed);
}

} // namespace
} // namespace tarn
