// lobby_relay_pipe.cpp -- datagrams as core NATS messages (no JetStream: nothing is stored), taken
// by the client's thread into a ring the caller's thread reads
#include "net/lobby/lobby_relay_pipe.h"

#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_message.h"
#include "net/lobby/room_code.h"

#include <nats/nats.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tarn {

namespace {

// How long Close waits for a message callback that is running to return.
constexpr auto kCloseWait = std::chrono::seconds(2);
// A lobby that stops answering is noticed after a missed ping or two: well after the secure link
// above has noticed the silence itself, but not minutes later as the client's default would.
constexpr int kPingIntervalMs = 5000;
constexpr int kMaxPingsOut = 2;

bool AllInAlphabet(std::string_view word)
{
    return std::all_of(
        word.begin(), word.end(), [](char c) { return kRoomAlphabet.find(c) != std::string_view::npos; });
}

// The meeting's two words, checked before they become subject tokens: a dot, a wildcard or a space
// in them would name other subjects than the meeting's.
bool SplitMeeting(const std::string &meeting, std::string &publicPart, std::string &token)
{
    const size_t space = meeting.find(' ');
    if (space == std::string::npos)
        return false;
    publicPart = meeting.substr(0, space);
    token = meeting.substr(space + 1);
    return IsRoomPublicPart(publicPart) && token.size() == kClaimTokenLength && AllInAlphabet(token);
}

void Arrived(natsConnection *, natsSubscription *, natsMsg *message, void *pipe)
{
    static_cast<LobbyRelayPipe *>(pipe)->OnMessage(message);
}

void SubscriptionDone(void *pipe) { static_cast<LobbyRelayPipe *>(pipe)->OnSubscriptionDone(); }

std::string ConnectionError(natsConnection *connection, natsStatus status)
{
    const char *text = nullptr;
    if (connection && natsConnection_GetLastError(connection, &text) != NATS_OK && text && *text)
        return text;
    return natsStatus_GetText(status);
}

} // namespace

LobbyRelayPipe::LobbyRelayPipe()
    : slots(std::make_unique<Slot[]>(kRelayReceiveSlots))
{
}

LobbyRelayPipe::~LobbyRelayPipe() { Close(); }

bool LobbyRelayPipe::Fail(std::string text, std::string &error)
{
    error = std::move(text);
    Close();
    return false;
}

bool LobbyRelayPipe::Open(const std::string &url, const std::string &meeting, bool hosting, std::string &error)
{
    Close();
    std::string publicPart, token;
    if (!SplitMeeting(meeting, publicPart, token))
        return Fail(
            "the relay cannot use the meeting '" + meeting + "': it is not a room and a seat holder's letters", error);
    lobbyUrl = url;
    const std::string prefix = "tarn.relay." + publicPart + "." + token + ".";
    const std::string receiveSubject = prefix + (hosting ? "host" : "joiner");
    sendSubject = prefix + (hosting ? "joiner" : "host");

    natsOptions *options = nullptr;
    natsStatus status = natsOptions_Create(&options);
    if (status == NATS_OK)
        status = natsOptions_SetURL(options, url.c_str());
    if (status == NATS_OK)
        status = natsOptions_SetTimeout(options, kLobbyConnectMs);
    // A lost lobby leaves the pipe quiet, for the link above to notice, rather than waiting for it.
    if (status == NATS_OK)
        status = natsOptions_SetAllowReconnect(options, false);
    // Each datagram leaves as it is given: the client would otherwise gather what is published for
    // its flusher thread, which adds a millisecond each way (2 ms to the round trip, measured by
    // bench/net/relay_round_trip) to a path where every millisecond is rolled back.
    if (status == NATS_OK)
        status = natsOptions_SetSendAsap(options, true);
    if (status == NATS_OK)
        status = natsOptions_SetPingInterval(options, kPingIntervalMs);
    if (status == NATS_OK)
        status = natsOptions_SetMaxPingsOut(options, kMaxPingsOut);
    if (status == NATS_OK)
        status = natsConnection_Connect(&connection, options);
    natsOptions_Destroy(options);
    if (status != NATS_OK)
        return Fail("the lobby at " + url + " is unreachable: " + natsStatus_GetText(status), error);

    status = natsConnection_Subscribe(&subscription, connection, receiveSubject.c_str(), Arrived, this);
    if (status == NATS_OK) {
        std::lock_guard lock(mutex);
        listening = true;
    }
    if (status == NATS_OK)
        status = natsSubscription_SetOnCompleteCB(subscription, SubscriptionDone, this);
    // The round trip makes sure the server has the subscription before the other side is told to
    // send, and that it took it: a server that refuses the subject closes nothing, but its refusal
    // arrives before the answer to the flush.
    if (status == NATS_OK)
        status = natsConnection_FlushTimeout(connection, kLobbyConnectMs);
    if (const char *ignored = nullptr;
        status == NATS_OK && natsConnection_GetLastError(connection, &ignored) == NATS_NOT_PERMITTED)
        status = NATS_NOT_PERMITTED;
    if (status == NATS_NOT_PERMITTED)
        return Fail("the lobby at " + url + " refused the relay: " + ConnectionError(connection, status), error);
    if (status != NATS_OK)
        return Fail("the lobby at " + url + " did not answer the relay: " + ConnectionError(connection, status), error);
    return true;
}

void LobbyRelayPipe::Close()
{
    if (subscription) {
        natsSubscription_Unsubscribe(subscription);
        // The callback holds `this`: nothing goes until the client says the last one returned.
        std::unique_lock lock(mutex);
        changed.wait_for(lock, kCloseWait, [this] { return !listening; });
        lock.unlock();
        natsSubscription_Destroy(subscription);
        subscription = nullptr;
    }
    if (connection) {
        natsConnection_Destroy(connection);
        connection = nullptr;
    }
    std::lock_guard lock(mutex);
    listening = false;
    head = count = 0;
    sendFailed = false;
}

uint64_t LobbyRelayPipe::Dropped() const
{
    std::lock_guard lock(mutex);
    return dropped;
}

std::string LobbyRelayPipe::Trouble() const
{
    if (!connection || (!sendFailed && !natsConnection_IsClosed(connection)))
        return {};
    const char *text = nullptr;
    const natsStatus status = natsConnection_GetLastError(connection, &text);
    const std::string detail
        = text && *text ? text : natsStatus_GetText(status == NATS_OK ? NATS_CONNECTION_CLOSED : status);
    return "relay: the lobby at " + lobbyUrl + " went away: " + detail;
}

void LobbyRelayPipe::SendDatagram(const uint8_t *data, size_t size)
{
    if (!connection || size > kMaxRelayDatagram)
        return;
    const natsStatus status = natsConnection_Publish(connection, sendSubject.c_str(), data, static_cast<int>(size));
    if (status != NATS_OK && status != NATS_INSUFFICIENT_BUFFER && status != NATS_SLOW_CONSUMER)
        sendFailed = true;
}

bool LobbyRelayPipe::ReceiveDatagram(uint8_t *buffer, size_t capacity, size_t &size)
{
    std::lock_guard lock(mutex);
    if (count == 0)
        return false;
    const Slot &slot = slots[head];
    size = slot.size;
    std::memcpy(buffer, slot.bytes.data(), std::min<size_t>(size, capacity));
    head = (head + 1) % kRelayReceiveSlots;
    --count;
    return true;
}

void LobbyRelayPipe::WaitDatagram(uint32_t ms)
{
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return count != 0; });
}

void LobbyRelayPipe::OnMessage(natsMsg *message)
{
    const int length = natsMsg_GetDataLength(message);
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    {
        std::lock_guard lock(mutex);
        // The newest goes when the ring is full: what the oldest hold is what the link above waits
        // for, and it resends whatever mattered in the newest.
        if (size > kMaxRelayDatagram || count == kRelayReceiveSlots) {
            ++dropped;
        } else {
            Slot &slot = slots[(head + count) % kRelayReceiveSlots];
            slot.size = static_cast<uint16_t>(size);
            std::memcpy(slot.bytes.data(), natsMsg_GetData(message), size);
            ++count;
        }
    }
    natsMsg_Destroy(message);
    changed.notify_all();
}

void LobbyRelayPipe::OnSubscriptionDone()
{
    {
        std::lock_guard lock(mutex);
        listening = false;
    }
    changed.notify_all();
}

} // namespace tarn
