// match_broadcaster.cpp -- publishing a lobby match to the lobby's stream from a thread of its own:
// the game thread hands confirmed frames over through a fixed ring, the thread sends them in signed
// batches and waits for the stream to acknowledge each
#include "net/watch/match_broadcaster.h"

#include "net/fighter_buttons.h"
#include "net/watch/watch_connection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace tarn {

namespace {

// After the match, a batch the lobby does not acknowledge is tried this many times before the
// thread gives up (each try waits kWatchLobbyWaitMs at most), so that a stalled lobby cannot keep
// it alive for long.
constexpr int kClosingTries = 3;

enum class Sent : uint8_t {
    Yes,
    Again, // the lobby did not answer in time: the same message goes again (the stream drops copies)
    No, // the broadcast ends; `error` says why
};

// A batch's message id: this many bytes of its signature, in hex.
constexpr size_t kMessageIdBytes = 16;

std::string HexOf(const uint8_t *bytes, size_t size)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

std::string Printable(const std::string &text)
{
    std::string out = text.substr(0, kWatchEndTextMax);
    for (char &c : out)
        if (c < 0x20 || c > 0x7e)
            c = '?';
    return out;
}

} // namespace

struct MatchBroadcaster::Shared {
    explicit Shared(size_t ringFrames)
        : capacity(std::max<size_t>(ringFrames, 1))
        , ring(2 * capacity)
    {
    }

    // Set by Start before the thread begins, then only read.
    std::string url, publicPart;
    WatchSigner signer;
    WatchHead head;
    bool hosting = false;

    // The ring: frame n's two buttons at 2 * (n % capacity). The game thread writes frame
    // `written` and then counts it; the thread moves `sent` on once the lobby has a batch, which
    // frees its slots. Neither side ever waits for the other.
    const size_t capacity;
    std::vector<uint8_t> ring;
    std::atomic<uint32_t> written { 0 };
    std::atomic<uint32_t> sent { 0 };
    std::atomic<bool> overflowed { false };
    std::atomic<bool> stopped { false }; // the thread gave up; Trouble says why

    mutable std::mutex mutex;
    std::condition_variable wake; // Finish wakes the thread; the thread's end wakes Finish
    bool finishing = false;
    std::string endText;
    bool done = false;
    std::string trouble;

    // The broadcast ends with `why` (the first reason stands).
    void Stop(const std::string &why)
    {
        std::lock_guard lock(mutex);
        if (trouble.empty())
            trouble = "watching: " + why;
        stopped = true;
    }

    Sent Send(jsCtx *jetStream, const char *part, const uint8_t *message, size_t size, bool first, std::string &error);
    bool SendFirst(jsCtx *jetStream);
    void SendFrames(jsCtx *jetStream);
    void Run();
};

// True when the stream's last message under `subject` is `message`.
bool Holds(jsCtx *jetStream, const std::string &subject, const uint8_t *message, size_t size)
{
    natsMsg *raw = nullptr;
    const natsStatus status = js_GetLastMsg(&raw, jetStream, kWatchStream, subject.c_str(), nullptr, nullptr);
    const NatsMsg stored(raw);
    return status == NATS_OK && natsMsg_GetDataLength(raw) == static_cast<int>(size)
        && std::memcmp(natsMsg_GetData(raw), message, size) == 0;
}

// One message, acknowledged by the stream. A batch goes with a message id, so that the stream drops
// the copy a retry makes when the first try was stored after all: the start of its signature, which
// names its content and which nobody can publish before the batch itself (an id anyone could guess
// would let another player have the match's batches dropped as copies). `first` sends the message
// only where nothing was published yet (a head or seen record, without an id: with one, the stream
// would take a second head as a copy of the first and say nothing), and knows a retry refused by
// its own first try standing there: signatures are deterministic, so it is the same bytes.
Sent MatchBroadcaster::Shared::Send(
    jsCtx *jetStream, const char *part, const uint8_t *message, size_t size, bool first, std::string &error)
{
    const std::string messageId = HexOf(message + size - kWatchSignatureBytes, kMessageIdBytes);
    const std::string subject = WatchSubject(publicPart, signer.id, part);
    natsMsg *raw = nullptr;
    natsStatus status = natsMsg_Create(
        &raw, subject.c_str(), nullptr, reinterpret_cast<const char *>(message), static_cast<int>(size));
    const NatsMsg owned(raw);
    jsPubOptions options;
    jsPubOptions_Init(&options);
    options.MaxWait = kWatchLobbyWaitMs;
    options.MsgId = first ? nullptr : messageId.c_str();
    options.ExpectNoMessage = first; // "Nats-Expected-Last-Subject-Sequence: 0"
    jsPubAck *ack = nullptr;
    jsErrCode code = static_cast<jsErrCode>(0);
    if (status == NATS_OK)
        status = js_PublishMsg(&ack, jetStream, raw, &options, &code);
    jsPubAck_Destroy(ack);
    if (status == NATS_OK)
        return Sent::Yes;
    if (status == NATS_TIMEOUT)
        return Sent::Again;
    if (code == JSStreamWrongLastSequenceErr && Holds(jetStream, subject, message, size))
        return Sent::Yes;
    if (code == JSStreamWrongLastSequenceErr)
        error = "the lobby already holds a match under this one's id (" + FormatWatchId(signer.id)
            + "), so it is not published";
    else if (LobbyGone(status))
        error = "the lobby at " + url + " went away: " + NatsErrorText(status);
    else
        error = "the lobby at " + url + " refused the match's " + part + ": " + NatsErrorText(status);
    return Sent::No;
}

// The host's head or the joiner's record of the key, tried until the lobby takes it, refuses it,
// or the match is over and the tries are spent.
bool MatchBroadcaster::Shared::SendFirst(jsCtx *jetStream)
{
    uint8_t message[kWatchMessageMax];
    size_t size = 0;
    if (hosting) {
        WatchHead signedHead = head;
        signedHead.id = signer.id;
        signedHead.key = signer.publicKey;
        size = EncodeWatchHead(signedHead, message);
    } else {
        size = EncodeWatchSeen(WatchSeen { signer.id, signer.publicKey }, message);
    }
    size = SignWatchMessage(signer, message, size);
    const char *part = hosting ? "head" : "seen";
    for (int closingTries = 0;;) {
        std::string error;
        const Sent sent = Send(jetStream, part, message, size, true, error);
        if (sent == Sent::Yes)
            return true;
        if (sent == Sent::No) {
            Stop(error);
            return false;
        }
        // Frames that overflowed the ring meanwhile end the broadcast (Trouble says so).
        if (overflowed)
            return false;
        std::unique_lock lock(mutex);
        if (finishing && ++closingTries >= kClosingTries) {
            lock.unlock();
            Stop("the lobby at " + url + " did not take the match's " + part);
            return false;
        }
    }
}

// The host's batches: every kBroadcastBatchMs what the game confirmed since, in batches of at most
// kWatchBatchFramesMax frames; after Finish, the rest and the last batch. A batch that was not
// acknowledged goes again exactly as it was, so that its id names one content.
void MatchBroadcaster::Shared::SendFrames(jsCtx *jetStream)
{
    uint8_t message[kWatchMessageMax];
    WatchBatch batch;
    batch.id = signer.id;
    size_t size = 0; // a batch waiting for its acknowledgement, or 0
    int closingTries = 0;
    for (;;) {
        bool closing = false;
        {
            std::unique_lock lock(mutex);
            wake.wait_for(lock, std::chrono::milliseconds(kBroadcastBatchMs), [this] { return finishing; });
            closing = finishing;
            if (closing)
                batch.endText = endText;
        }
        if (overflowed) {
            // Tell viewers the match stops here rather than leave them waiting: one try.
            WatchBatch end = batch;
            end.firstFrame = sent;
            end.count = 0;
            end.last = true;
            end.endText = "the broadcast stopped: the lobby fell behind the match";
            std::string ignored;
            const size_t endSize = SignWatchMessage(signer, message, EncodeWatchBatch(end, message));
            Send(jetStream, "inputs", message, endSize, false, ignored);
            return;
        }
        // Written frames are final once Finish came: the game thread wrote them before it.
        const uint32_t upTo = written.load(std::memory_order_acquire);
        for (;;) {
            if (size == 0) {
                const uint32_t from = sent.load(std::memory_order_relaxed);
                batch.firstFrame = from;
                batch.count = static_cast<uint16_t>(std::min<uint32_t>(upTo - from, kWatchBatchFramesMax));
                batch.last = closing && from + batch.count == upTo;
                if (batch.count == 0 && !batch.last)
                    break;
                // The ring's slots of these frames stay the game's to leave alone until `sent` moves.
                uint8_t buttons[2 * kWatchBatchFramesMax];
                for (uint32_t i = 0; i < batch.count; ++i) {
                    const size_t slot = 2 * ((from + i) % capacity);
                    buttons[2 * i] = ring[slot];
                    buttons[2 * i + 1] = ring[slot + 1];
                }
                batch.buttons = buttons;
                size = SignWatchMessage(signer, message, EncodeWatchBatch(batch, message));
                batch.buttons = nullptr;
            }
            std::string error;
            const Sent result = Send(jetStream, "inputs", message, size, false, error);
            if (result == Sent::No)
                return Stop(error);
            if (result == Sent::Again) {
                if (closing && ++closingTries >= kClosingTries)
                    return Stop("the lobby at " + url + " did not take the match's last frames");
                break;
            }
            size = 0;
            sent.store(batch.firstFrame + batch.count, std::memory_order_release);
            if (batch.last)
                return;
        }
    }
}

void MatchBroadcaster::Shared::Run()
{
    NatsConnection connection;
    JetStream jetStream;
    std::string error;
    if (!ConnectToLobby(url, connection, jetStream, error))
        Stop(error);
    else if (SendFirst(jetStream.get()) && hosting)
        SendFrames(jetStream.get());
    jetStream.reset();
    connection.reset();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_all();
}

MatchBroadcaster::MatchBroadcaster(size_t ringFrames)
    : shared(std::make_shared<Shared>(ringFrames))
{
}

MatchBroadcaster::~MatchBroadcaster() { Finish("", 0); }

void MatchBroadcaster::Start(const std::string &lobbyUrl, const std::string &publicPart, const WatchSigner &signer,
    const WatchHead &head, bool hosting)
{
    if (started)
        return;
    started = true;
    shared->url = lobbyUrl;
    shared->publicPart = publicPart;
    shared->signer = signer;
    shared->head = head;
    shared->hosting = hosting;
    thread = std::thread([state = shared] { state->Run(); });
}

void MatchBroadcaster::Frame(uint32_t frame, const uint8_t buttons[2])
{
    Shared &state = *shared;
    if (!started || finished || !state.hosting || state.stopped.load(std::memory_order_relaxed)
        || state.overflowed.load(std::memory_order_relaxed))
        return;
    const uint32_t next = state.written.load(std::memory_order_relaxed);
    if (frame != next || next >= kWatchFramesMax)
        return;
    if (next - state.sent.load(std::memory_order_acquire) >= state.capacity) {
        state.overflowed.store(true, std::memory_order_release);
        return;
    }
    uint8_t *slot = &state.ring[2 * (next % state.capacity)];
    slot[0] = buttons[0] & kButtonMask;
    slot[1] = buttons[1] & kButtonMask;
    state.written.store(next + 1, std::memory_order_release);
}

void MatchBroadcaster::Finish(const std::string &endText, uint32_t waitMs)
{
    if (!started || finished)
        return;
    finished = true;
    Shared &state = *shared;
    std::unique_lock lock(state.mutex);
    state.endText = Printable(endText);
    state.finishing = true;
    state.wake.notify_all();
    state.wake.wait_for(lock, std::chrono::milliseconds(waitMs), [&state] { return state.done; });
    const bool done = state.done;
    lock.unlock();
    if (done)
        thread.join();
    else
        thread.detach();
}

std::string MatchBroadcaster::Trouble() const
{
    const Shared &state = *shared;
    if (state.overflowed.load(std::memory_order_acquire))
        return "watching: the lobby at " + state.url + " fell " + std::to_string(state.capacity)
            + " frames behind the match; the broadcast stopped";
    std::lock_guard lock(state.mutex);
    return state.trouble;
}

} // namespace tarn
