// watch_follower.cpp -- reading the lobby's stream of watched matches through JetStream consumers:
// the heads (the last message of each head subject) for lists, and a match's every message for a
// viewer
#include "net/watch/watch_follower.h"

#include "net/lobby/room_code.h"
#include "net/watch/watch_keys.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <set>
#include <string_view>

namespace tarn {

namespace {

// How long the follower waits for a message before it looks whether it was stopped; and for room
// in a full inbox.
constexpr int64_t kFollowPollMs = 50;
constexpr auto kInboxFullPause = std::chrono::milliseconds(5);

struct Payload {
    const uint8_t *data = nullptr;
    size_t size = 0;
};

Payload PayloadOf(natsMsg *message)
{
    const int length = natsMsg_GetDataLength(message);
    return { reinterpret_cast<const uint8_t *>(natsMsg_GetData(message)), static_cast<size_t>(std::max(length, 0)) };
}

bool SignedBy(const WatchKey &key, Payload message)
{
    return message.size >= kWatchSignatureBytes
        && CheckWatchSignature(
            key, message.data, message.size - kWatchSignatureBytes, message.data + message.size - kWatchSignatureBytes);
}

// "tarn.watch.<PUBLIC>.<ID>.head": the public part and the id, or false when the subject is not
// a match's head subject.
bool ReadHeadSubject(std::string_view subject, std::string &publicPart, WatchId &id)
{
    const std::string_view prefix = kWatchSubjectPrefix;
    const std::string_view suffix = ".head";
    if (subject.size() != prefix.size() + kRoomPublicLength + 1 + 2 * kWatchIdBytes + suffix.size()
        || subject.substr(0, prefix.size()) != prefix || subject.substr(subject.size() - suffix.size()) != suffix)
        return false;
    const std::string_view room = subject.substr(prefix.size(), kRoomPublicLength);
    const std::string_view idText = subject.substr(prefix.size() + kRoomPublicLength + 1, 2 * kWatchIdBytes);
    if (!IsRoomPublicPart(room) || subject[prefix.size() + kRoomPublicLength] != '.' || !ParseWatchId(idText, id))
        return false;
    publicPart = room;
    return true;
}

// A head the lobby holds, when it is one: under its own id's subject and signed by the key it names.
bool ReadListedHead(natsMsg *message, WatchListing &listing)
{
    WatchId subjectId {};
    std::string error;
    const Payload payload = PayloadOf(message);
    return ReadHeadSubject(natsMsg_GetSubject(message), listing.publicPart, subjectId)
        && ParseWatchHead(payload.data, payload.size, listing.head, error) && listing.head.id == subjectId
        && SignedBy(listing.head.key, payload);
}

// The frames so far and the end, from the last message on the match's inputs subject when it is a
// batch of the match signed by its key.
bool ReadProgress(jsCtx *jetStream, WatchListing &listing, std::string &error)
{
    natsMsg *raw = nullptr;
    jsErrCode code = static_cast<jsErrCode>(0);
    const std::string subject = WatchSubject(listing.publicPart, listing.head.id, "inputs");
    const natsStatus status = js_GetLastMsg(&raw, jetStream, kWatchStream, subject.c_str(), nullptr, &code);
    const NatsMsg message(raw);
    if (status == NATS_NOT_FOUND || code == JSNoMessageFoundErr)
        return true;
    if (status != NATS_OK) {
        error = "the lobby did not give a match's progress: " + NatsErrorText(status);
        return false;
    }
    const Payload payload = PayloadOf(raw);
    WatchBatch batch;
    std::string ignored;
    if (ParseWatchBatch(payload.data, payload.size, batch, ignored) && batch.id == listing.head.id
        && SignedBy(listing.head.key, payload)) {
        listing.frames = batch.firstFrame + batch.count;
        listing.ended = batch.last;
        listing.endText = batch.endText;
    }
    return true;
}

// The newest `keep` heads under `filter` (a head subject with wildcards), newest first. An ordered
// consumer delivering each subject's last message hands them over in the stream's order, so the
// newest come last; each subject counts once.
bool ReadHeads(
    jsCtx *jetStream, const std::string &filter, size_t keep, std::vector<WatchListing> &out, std::string &error)
{
    out.clear();
    Consumer consumer;
    natsStatus status = FollowStream(jetStream, filter, js_DeliverLastPerSubject, consumer);
    if (status != NATS_OK) {
        error = "the lobby refused to list its matches: " + NatsErrorText(status);
        return false;
    }
    // A consumer that has delivered nothing and has nothing pending found no head at all; without
    // this the first wait below would last its whole time.
    jsConsumerInfo *info = nullptr;
    status = natsSubscription_GetConsumerInfo(&info, consumer.get(), nullptr, nullptr);
    const bool none = status == NATS_OK && info->NumPending == 0 && info->Delivered.Consumer == 0;
    jsConsumerInfo_Destroy(info);
    if (status != NATS_OK) {
        error = "the lobby did not answer while listing its matches: " + NatsErrorText(status);
        return false;
    }
    std::deque<WatchListing> newest;
    // An ordered consumer that starts again (after a gap or lost heartbeats) may hand over a head
    // it gave before.
    std::set<std::string> listed;
    for (size_t read = 0; !none && read < kWatchHeadsReadMax; ++read) {
        natsMsg *next = nullptr;
        status = natsSubscription_NextMsg(&next, consumer.get(), kWatchLobbyWaitMs);
        const NatsMsg message(next);
        if (status != NATS_OK) {
            error = "the lobby did not answer while listing its matches: " + NatsErrorText(status);
            return false;
        }
        WatchListing listing;
        if (ReadListedHead(next, listing) && listed.insert(natsMsg_GetSubject(next)).second) {
            newest.push_back(std::move(listing));
            if (newest.size() > keep)
                newest.pop_front();
        }
        jsMsgMetaData *meta = nullptr;
        const bool last = natsMsg_GetMetaData(&meta, next) == NATS_OK && meta->NumPending == 0;
        jsMsgMetaData_Destroy(meta);
        if (last)
            break;
    }
    out.assign(std::make_move_iterator(newest.rbegin()), std::make_move_iterator(newest.rend()));
    return true;
}

} // namespace

bool ListWatchedMatches(const std::string &url, size_t limit, std::vector<WatchListing> &out, std::string &error)
{
    out.clear();
    NatsConnection connection;
    JetStream jetStream;
    if (!ConnectToLobby(url, connection, jetStream, error))
        return false;
    if (!ReadHeads(jetStream.get(), std::string(kWatchSubjectPrefix) + "*.*.head", limit, out, error))
        return false;
    for (WatchListing &listing : out)
        if (!ReadProgress(jetStream.get(), listing, error))
            return false;
    return true;
}

WatchFollower::~WatchFollower() { Stop(); }

bool WatchFollower::Find(const std::string &lobbyUrl, const std::string &code, std::string &error)
{
    Stop();
    std::string publicPart;
    if (!WatchedRoom(code, publicPart, error))
        return false;
    url = lobbyUrl;
    if (!ConnectToLobby(url, connection, jetStream, error))
        return false;
    std::vector<WatchListing> found;
    if (!ReadHeads(jetStream.get(), std::string(kWatchSubjectPrefix) + publicPart + ".*.head", 1, found, error))
        return false;
    if (found.empty()) {
        error = "no match of room " + publicPart + " is kept in the lobby";
        return false;
    }
    match = std::move(found.front());
    return ReadProgress(jetStream.get(), match, error);
}

void WatchFollower::Follow(WatchInbox &inbox)
{
    if (!connection || thread.joinable()) {
        inbox.Close("watching: no match was found to follow");
        return;
    }
    stopping = false;
    thread = std::thread([this, &inbox] { Carry(inbox); });
}

void WatchFollower::Stop()
{
    stopping = true;
    // Closing the connection ends any call the thread is waiting in.
    if (connection)
        natsConnection_Close(connection.get());
    if (thread.joinable())
        thread.join();
    jetStream.reset();
    connection.reset();
}

bool WatchFollower::Offer(WatchInbox &inbox, const uint8_t *data, size_t size)
{
    while (!inbox.Offer(data, size)) {
        if (stopping)
            return false;
        std::this_thread::sleep_for(kInboxFullPause);
    }
    return true;
}

void WatchFollower::Carry(WatchInbox &inbox)
{
    const std::string inputs = WatchSubject(match.publicPart, match.head.id, "inputs");
    const std::string seen = WatchSubject(match.publicPart, match.head.id, "seen");
    const std::string subjects = WatchSubject(match.publicPart, match.head.id, ">");
    Consumer consumer;
    natsStatus status = FollowStream(jetStream.get(), subjects, js_DeliverAll, consumer);
    const auto gone = [&](natsStatus why) {
        inbox.Close(stopping ? "" : "watching: the lobby at " + url + " went away: " + NatsErrorText(why));
    };
    if (status != NATS_OK)
        return gone(status);

    bool caughtUp = false, lastBatchOffered = false;
    while (!stopping) {
        natsMsg *next = nullptr;
        status = natsSubscription_NextMsg(&next, consumer.get(), kFollowPollMs);
        const NatsMsg message(next);
        if (status == NATS_TIMEOUT || status == NATS_MISMATCH || status == NATS_MISSED_HEARTBEAT
            || status == NATS_SLOW_CONSUMER) {
            // The ordered consumer mends a gap or a lost heartbeat itself by starting again after
            // the last message delivered; only a connection that is gone ends the watching.
            if (natsConnection_Status(connection.get()) != NATS_CONN_STATUS_CONNECTED)
                return gone(NATS_CONNECTION_CLOSED);
            continue;
        }
        if (status != NATS_OK)
            return gone(status);
        const Payload payload = PayloadOf(next);
        // Behind the match's last batch only the joiner's record can still be the players' (the two
        // publish at once, so it may be stored after the host's end); anything else there is
        // someone else's, and left out rather than handed to a viewer who has the whole match.
        if ((!lastBatchOffered || seen == natsMsg_GetSubject(next)) && !Offer(inbox, payload.data, payload.size))
            break;
        jsMsgMetaData *meta = nullptr;
        const bool nothingBehind = natsMsg_GetMetaData(&meta, next) != NATS_OK || meta->NumPending == 0;
        jsMsgMetaData_Destroy(meta);
        if (!caughtUp && nothingBehind) {
            caughtUp = true;
            inbox.MarkCaughtUp();
        }
        // Anyone may publish under the match's subjects, so only the match's own last batch ends
        // the following; a forged one is carried like any message and the game refuses it.
        WatchBatch batch;
        std::string ignored;
        if (!lastBatchOffered && inputs == natsMsg_GetSubject(next)
            && ParseWatchBatch(payload.data, payload.size, batch, ignored) && batch.last && batch.id == match.head.id
            && SignedBy(match.head.key, payload))
            lastBatchOffered = true;
        if (lastBatchOffered && nothingBehind)
            break;
    }
    inbox.Close("");
}

} // namespace tarn
