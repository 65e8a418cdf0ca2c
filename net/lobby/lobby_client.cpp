// lobby_client.cpp -- the lobby over the NATS C client: rooms in the key-value bucket, the join
// request and the host's answer on the room's subject
#include "net/lobby/lobby_client.h"

#include "net/lobby/lobby_message.h"

#include <nats/nats.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

namespace tarn {

namespace {

// The host rewrites its entries this often, well inside the bucket's time to live, so that a
// missed rewrite or two does not lose the room.
constexpr int64_t kKeepAliveMs = kLobbyEntryTtlMs / 3;
// How long quick match keeps trying when other players win the slot or a waiting player has gone.
constexpr int64_t kQuickPatienceMs = 15000;
// The longest pause before trying again after losing the slot to another player.
constexpr int64_t kQuickBackOffMaxMs = 100;
// How often, and how far apart, a joiner asks again when nobody listens on the room's subject yet.
constexpr int kNoListenerRetries = 10;
constexpr int64_t kNoListenerPauseMs = 100;
// A list of rooms reads at most this many entries, whatever the bucket holds.
constexpr size_t kListedEntriesMax = 4096;

using Clock = std::chrono::steady_clock;

struct EntryDeleter {
    void operator()(kvEntry *entry) const { kvEntry_Destroy(entry); }
};
using Entry = std::unique_ptr<kvEntry, EntryDeleter>;
struct MsgDeleter {
    void operator()(natsMsg *message) const { natsMsg_Destroy(message); }
};
using Msg = std::unique_ptr<natsMsg, MsgDeleter>;

std::string RoomKey(const std::string &publicPart) { return "room." + publicPart; }
std::string RoomSubject(const std::string &publicPart) { return "tarn.room." + publicPart; }

// The entry under `key`: NATS_OK with `entry` and its line read into `message` (false in
// `readable` when the line is not the game's), NATS_NOT_FOUND when there is none (deleted or
// expired), or the lobby's error.
natsStatus GetEntry(kvStore *rooms, const std::string &key, Entry &entry, LobbyMessage &message, bool &readable)
{
    kvEntry *raw = nullptr;
    const natsStatus status = kvStore_Get(&raw, rooms, key.c_str());
    entry.reset(raw);
    if (status != NATS_OK)
        return status;
    std::string ignored;
    readable = ParseLobbyMessage(
        kvEntry_Value(raw), static_cast<size_t>(std::max(kvEntry_ValueLen(raw), 0)), message, ignored);
    return NATS_OK;
}

// The room bucket's stream, made as a key-value bucket is (one entry per key, entries that expire)
// but read through its leader only: a copy on another server of a cluster may lag, and a joiner
// who read there could miss the room a quick-match partner opened a moment before.
natsStatus CreateRoomBucket(jsCtx *jetStream)
{
    const std::string stream = std::string("KV_") + kLobbyBucket;
    const std::string subject = std::string("$KV.") + kLobbyBucket + ".>";
    const char *subjects[] = { subject.c_str() };
    jsStreamConfig config;
    jsStreamConfig_Init(&config);
    config.Name = stream.c_str();
    config.Subjects = subjects;
    config.SubjectsLen = 1;
    config.MaxMsgsPerSubject = 1;
    config.MaxAge = kLobbyEntryTtlMs * 1000000; // the client takes nanoseconds
    config.Duplicates = config.MaxAge;
    config.MaxMsgSize = static_cast<int32_t>(kLobbyEntryMax);
    config.Storage = js_FileStorage;
    config.Discard = js_DiscardNew;
    config.AllowRollup = true;
    config.DenyDelete = true;
    config.AllowDirect = false;
    // One copy, on one server of a cluster (every server reaches it). Debian's nats-server 2.9
    // does not hold a three-copy stream to the revision a write expects: with players asking at
    // once, two rewrites of the quick-match slot from the same revision both went through
    // (scripts/lobby-scale.sh found it), which would give one waiting player to two others.
    config.Replicas = 1;
    jsStreamInfo *info = nullptr;
    const natsStatus status = js_AddStream(&info, jetStream, &config, nullptr, nullptr);
    jsStreamInfo_Destroy(info);
    return status;
}

int64_t MsUntil(Clock::time_point when)
{
    return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count());
}

} // namespace

LobbyClient::~LobbyClient() { Close(); }

bool LobbyClient::Fail(LobbyFailure kind, std::string text, std::string &error)
{
    failure = kind;
    error = std::move(text);
    return false;
}

bool LobbyClient::LobbyError(int status, const std::string &doing, std::string &error)
{
    const natsStatus s = static_cast<natsStatus>(status);
    std::string detail = natsStatus_GetText(s);
    if (const char *last = nats_GetLastError(nullptr); last && *last)
        detail = last;
    const bool unreachable = s == NATS_NO_SERVER || s == NATS_TIMEOUT || s == NATS_CONNECTION_CLOSED
        || s == NATS_NO_RESPONDERS || s == NATS_IO_ERROR || s == NATS_STALE_CONNECTION;
    return Fail(unreachable ? LobbyFailure::Unreachable : LobbyFailure::Refused,
        "the lobby " + std::string(unreachable ? "did not answer" : "refused") + " while " + doing + ": " + detail,
        error);
}

bool LobbyClient::Connect(const std::string &url, std::string &error)
{
    natsOptions *options = nullptr;
    natsStatus status = natsOptions_Create(&options);
    if (status == NATS_OK)
        status = natsOptions_SetURL(options, url.c_str());
    if (status == NATS_OK)
        status = natsOptions_SetTimeout(options, kLobbyConnectMs);
    // A lost lobby ends the meeting with a message rather than a wait for it to come back.
    if (status == NATS_OK)
        status = natsOptions_SetAllowReconnect(options, false);
    if (status == NATS_OK)
        status = natsConnection_Connect(&connection, options);
    natsOptions_Destroy(options);
    if (status != NATS_OK)
        return Fail(
            LobbyFailure::Unreachable, "the lobby at " + url + " is unreachable: " + natsStatus_GetText(status), error);

    std::random_device device;
    claimToken.clear();
    for (size_t i = 0; i < kClaimTokenLength; ++i)
        claimToken += kRoomAlphabet[device() % kRoomAlphabet.size()];

    jsOptions js;
    jsOptions_Init(&js);
    js.Wait = kLobbyConnectMs;
    status = natsConnection_JetStream(&jetStream, connection, &js);
    if (status == NATS_OK)
        status = js_KeyValue(&rooms, jetStream, kLobbyBucket);
    if (status == NATS_NOT_FOUND) {
        // The first player on a fresh server makes the bucket (the server lets players make this
        // one stream and no other), then opens it.
        status = CreateRoomBucket(jetStream);
        if (status == NATS_OK)
            status = js_KeyValue(&rooms, jetStream, kLobbyBucket);
    }
    if (status != NATS_OK)
        return LobbyError(status, "opening the room bucket", error);
    return true;
}

bool LobbyClient::OpenRoom(bool isPublic, uint64_t random, RoomCode &code, std::string &error)
{
    LobbyMessage open;
    open.kind = LobbyMessageKind::RoomOpen;
    open.isPublic = isPublic;
    roomLine = FormatLobbyMessage(open);
    // A public part already in use is unlikely (30^4 names); another code is drawn then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        code = MakeRoomCode(random);
        random = random * 6364136223846793005ull + 1442695040888963407ull;
        const std::string key = RoomKey(code.publicPart);
        // Listening first: a joiner's request can come as soon as the entry exists.
        natsSubscription *subscription = nullptr;
        natsStatus status
            = natsConnection_SubscribeSync(&subscription, connection, RoomSubject(code.publicPart).c_str());
        if (status != NATS_OK)
            return LobbyError(status, "listening on the room's subject", error);
        status = kvStore_CreateString(&roomRevision, rooms, key.c_str(), roomLine.c_str());
        if (status == NATS_OK) {
            roomSubject = subscription;
            roomKey = key;
            seatTaken = false;
            return true;
        }
        natsSubscription_Destroy(subscription);
        Entry entry;
        LobbyMessage existing;
        bool readable = false;
        if (GetEntry(rooms, key, entry, existing, readable) != NATS_OK)
            return LobbyError(status, "opening a room", error);
    }
    return Fail(LobbyFailure::Refused, "the lobby had no free room code", error);
}

int LobbyClient::Rewrite(const std::string &key, const std::string &line, uint64_t &revision)
{
    const natsStatus status = kvStore_UpdateString(&revision, rooms, key.c_str(), line.c_str(), revision);
    if (status == NATS_OK || status == NATS_NOT_FOUND)
        return status;
    kvEntry *raw = nullptr;
    if (kvStore_Get(&raw, rooms, key.c_str()) != NATS_OK)
        return status;
    Entry now(raw);
    const std::string_view value(
        static_cast<const char *>(kvEntry_Value(raw)), static_cast<size_t>(std::max(kvEntry_ValueLen(raw), 0)));
    if (value != line)
        return status;
    revision = kvEntry_Revision(raw);
    return NATS_OK;
}

std::string LobbyClient::SeatHolder()
{
    Entry entry;
    LobbyMessage message;
    bool readable = false;
    if (GetEntry(rooms, roomKey, entry, message, readable) == NATS_OK && readable
        && message.kind == LobbyMessageKind::RoomTaken)
        return message.token;
    return {};
}

bool LobbyClient::KeepAlive(std::string &error)
{
    if (quickRevision != 0) {
        // Losing the slot is no failure: the player who took it is on the way to the room.
        LobbyMessage wait;
        wait.kind = LobbyMessageKind::QuickWait;
        wait.room = roomKey.substr(5);
        if (Rewrite(kQuickKey, FormatLobbyMessage(wait), quickRevision) != NATS_OK)
            quickRevision = 0;
    }
    if (seatTaken)
        return true;
    const int status = Rewrite(roomKey, roomLine, roomRevision);
    if (status == NATS_OK)
        return true;
    // The entry changed under the host: a joiner took the seat (and asks next), or the lobby lost it.
    if (!SeatHolder().empty()) {
        seatTaken = true;
        return true;
    }
    return LobbyError(status, "keeping the room open", error);
}

bool LobbyClient::WaitForJoiner(
    const std::string &description, uint32_t waitMs, std::string &joinerDescription, std::string &error)
{
    ConnectProgress progress = ConnectProgress::Waiting;
    while (progress == ConnectProgress::Waiting)
        progress = AwaitJoiner(description, waitMs, waitMs, joinerDescription, error);
    return progress == ConnectProgress::Done;
}

ConnectProgress LobbyClient::AwaitJoiner(
    const std::string &description, uint32_t waitMs, uint32_t ms, std::string &joinerDescription, std::string &error)
{
    if (!awaitingJoiner) {
        awaitingJoiner = true;
        joinerDeadline = Clock::now() + std::chrono::milliseconds(waitMs);
        nextKeepAlive = Clock::now() + std::chrono::milliseconds(kKeepAliveMs);
    }
    const Clock::time_point until = std::min(joinerDeadline, Clock::now() + std::chrono::milliseconds(ms));
    do {
        if (MsUntil(nextKeepAlive) == 0) {
            if (!KeepAlive(error))
                return ConnectProgress::Failed;
            nextKeepAlive = Clock::now() + std::chrono::milliseconds(kKeepAliveMs);
        }
        natsMsg *raw = nullptr;
        const int64_t slice = std::max<int64_t>(1, std::min(MsUntil(until), MsUntil(nextKeepAlive)));
        const natsStatus status = natsSubscription_NextMsg(&raw, roomSubject, slice);
        Msg request(raw);
        if (status == NATS_TIMEOUT)
            continue;
        if (status != NATS_OK) {
            LobbyError(status, "waiting for a joiner", error);
            return ConnectProgress::Failed;
        }
        LobbyMessage message;
        std::string ignored;
        const char *reply = natsMsg_GetReply(raw);
        // Anyone may write on the subject; only a request from the player who holds the seat counts.
        if (!ParseLobbyMessage(
                natsMsg_GetData(raw), static_cast<size_t>(std::max(natsMsg_GetDataLength(raw), 0)), message, ignored)
            || message.kind != LobbyMessageKind::JoinRequest || !reply || !*reply || SeatHolder() != message.token)
            continue;
        LobbyMessage answer;
        answer.kind = LobbyMessageKind::Welcome;
        answer.description = description;
        const std::string line = FormatLobbyMessage(answer);
        const natsStatus sent = natsConnection_PublishString(connection, reply, line.c_str());
        if (sent == NATS_OK)
            natsConnection_FlushTimeout(connection, kLobbyConnectMs);
        if (sent != NATS_OK) {
            LobbyError(sent, "answering the joiner", error);
            return ConnectProgress::Failed;
        }
        seatTaken = true;
        meeting = roomKey.substr(5) + " " + message.token;
        joinerDescription = message.description;
        return ConnectProgress::Done;
    } while (MsUntil(until) > 0);
    if (MsUntil(joinerDeadline) > 0)
        return ConnectProgress::Waiting;
    Fail(LobbyFailure::NoOpponent, "nobody joined the room in " + std::to_string(waitMs / 1000) + " s", error);
    return ConnectProgress::Failed;
}

uint32_t LobbyClient::JoinerWaitLeftMs() const
{
    return awaitingJoiner ? static_cast<uint32_t>(MsUntil(joinerDeadline)) : 0;
}

bool LobbyClient::TakeSeat(const std::string &publicPart, std::string &error)
{
    const std::string key = RoomKey(publicPart);
    Entry entry;
    LobbyMessage message;
    bool readable = false;
    natsStatus status = GetEntry(rooms, key, entry, message, readable);
    if (status == NATS_NOT_FOUND)
        return Fail(LobbyFailure::UnknownRoom,
            "no room " + publicPart + " in the lobby: the code is unknown or has expired", error);
    if (status != NATS_OK)
        return LobbyError(status, "looking up the room", error);
    if (!readable)
        return Fail(
            LobbyFailure::Refused, "room " + publicPart + " holds an entry this game does not understand", error);
    if (message.kind == LobbyMessageKind::RoomTaken)
        return Fail(LobbyFailure::RoomFull, "room " + publicPart + " is full: another player has the seat", error);

    // The seat goes to whoever rewrites the entry at the revision read: of two joiners, the
    // second finds the revision moved on.
    LobbyMessage taken;
    taken.kind = LobbyMessageKind::RoomTaken;
    taken.token = claimToken;
    uint64_t revision = kvEntry_Revision(entry.get());
    status = static_cast<natsStatus>(Rewrite(key, FormatLobbyMessage(taken), revision));
    if (status != NATS_OK) {
        Entry now;
        LobbyMessage current;
        const natsStatus again = GetEntry(rooms, key, now, current, readable);
        if (again == NATS_OK && kvEntry_Revision(now.get()) != kvEntry_Revision(entry.get()))
            return Fail(LobbyFailure::RoomFull, "room " + publicPart + " is full: another player took the seat", error);
        if (again == NATS_NOT_FOUND)
            return Fail(LobbyFailure::UnknownRoom, "room " + publicPart + " closed as you joined", error);
        return LobbyError(status, "taking the seat", error);
    }
    seatRoom = publicPart;
    meeting = publicPart + " " + claimToken;
    return true;
}

bool LobbyClient::AskHost(const std::string &description, std::string &hostDescription, std::string &error)
{
    LobbyMessage request;
    request.kind = LobbyMessageKind::JoinRequest;
    request.token = claimToken;
    request.description = description;
    const std::string line = FormatLobbyMessage(request);
    natsMsg *raw = nullptr;
    natsStatus status = NATS_OK;
    // In a cluster, the host's listening reaches the other servers a moment after it opened the
    // room, so "nobody listens" right after the seat was taken is asked again a few times.
    for (int attempt = 0; attempt < kNoListenerRetries; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kNoListenerPauseMs));
        status = natsConnection_RequestString(
            &raw, connection, RoomSubject(seatRoom).c_str(), line.c_str(), kLobbyConnectMs);
        if (status != NATS_NO_RESPONDERS)
            break;
    }
    Msg reply(raw);
    if (status == NATS_NO_RESPONDERS || status == NATS_TIMEOUT)
        return Fail(LobbyFailure::HostLeft, "the host of room " + seatRoom + " did not answer: it has left", error);
    if (status != NATS_OK)
        return LobbyError(status, "asking the host in", error);
    LobbyMessage answer;
    if (!ParseLobbyMessage(
            natsMsg_GetData(raw), static_cast<size_t>(std::max(natsMsg_GetDataLength(raw), 0)), answer, error))
        return Fail(LobbyFailure::Refused, error, error);
    if (answer.kind != LobbyMessageKind::Welcome)
        return Fail(LobbyFailure::Refused, "the host of room " + seatRoom + " did not answer as this game does", error);
    hostDescription = answer.description;
    return true;
}

bool LobbyClient::QuickMatch(uint64_t random, bool &hosting, std::string &error)
{
    const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(kQuickPatienceMs);
    uint64_t jitter = random;
    for (int round = 0; MsUntil(giveUp) > 0; ++round) {
        if (round > 0) {
            // Players who lost a race for the slot come back at scattered moments, over a longer
            // spread each time, rather than all together into the same race again.
            jitter = jitter * 6364136223846793005ull + 1442695040888963407ull;
            const int64_t spread = std::min<int64_t>(int64_t(2) << std::min(round, 6), kQuickBackOffMaxMs);
            std::this_thread::sleep_for(std::chrono::milliseconds((jitter >> 33) % static_cast<uint64_t>(spread + 1)));
        }
        Entry slot;
        LobbyMessage message;
        bool readable = false;
        const natsStatus status = GetEntry(rooms, kQuickKey, slot, message, readable);
        if (status != NATS_OK && status != NATS_NOT_FOUND)
            return LobbyError(status, "reading the quick-match slot", error);
        const bool someoneWaits = status == NATS_OK && readable && message.kind == LobbyMessageKind::QuickWait;
        if (someoneWaits && RoomKey(message.room) != roomKey) {
            // Whoever moves the slot from this revision to "paired" has the waiting player.
            LobbyMessage paired;
            paired.kind = LobbyMessageKind::QuickPaired;
            paired.token = claimToken;
            uint64_t revision = kvEntry_Revision(slot.get());
            if (Rewrite(kQuickKey, FormatLobbyMessage(paired), revision) != NATS_OK)
                continue;
            if (TakeSeat(message.room, error)) {
                hosting = false;
                return true;
            }
            if (failure == LobbyFailure::Unreachable)
                return false;
            continue; // the waiting player had left; the slot is free now
        }
        // Nobody waits: open a room (once) and wait in the slot, if no other player got there first.
        if (roomKey.empty()) {
            RoomCode code;
            if (!OpenRoom(false, random, code, error))
                return false;
        }
        LobbyMessage wait;
        wait.kind = LobbyMessageKind::QuickWait;
        wait.room = roomKey.substr(5);
        const std::string line = FormatLobbyMessage(wait);
        const natsStatus written = status == NATS_OK
            ? kvStore_UpdateString(&quickRevision, rooms, kQuickKey, line.c_str(), kvEntry_Revision(slot.get()))
            : kvStore_CreateString(&quickRevision, rooms, kQuickKey, line.c_str());
        if (written == NATS_OK) {
            hosting = true;
            return true;
        }
        quickRevision = 0;
    }
    return Fail(LobbyFailure::Unreachable, "the lobby is too busy to pair players; try again", error);
}

bool LobbyClient::ListPublicRooms(size_t limit, std::vector<std::string> &publicParts, std::string &error)
{
    publicParts.clear();
    kvWatchOptions options;
    kvWatchOptions_Init(&options);
    options.IgnoreDeletes = true;
    options.Timeout = kLobbyConnectMs;
    kvWatcher *watcher = nullptr;
    natsStatus status = kvStore_Watch(&watcher, rooms, "room.*", &options);
    if (status != NATS_OK)
        return LobbyError(status, "listing the rooms", error);
    // The watcher hands over each room's latest entry, then an empty one once it has them all.
    for (size_t read = 0; read < kListedEntriesMax && publicParts.size() < limit; ++read) {
        kvEntry *raw = nullptr;
        status = kvWatcher_Next(&raw, watcher, kLobbyConnectMs);
        Entry entry(raw);
        if (status != NATS_OK || !raw)
            break;
        const std::string key = kvEntry_Key(raw);
        LobbyMessage message;
        std::string ignored;
        if (key.size() > 5 && IsRoomPublicPart(std::string_view(key).substr(5))
            && ParseLobbyMessage(
                kvEntry_Value(raw), static_cast<size_t>(std::max(kvEntry_ValueLen(raw), 0)), message, ignored)
            && message.kind == LobbyMessageKind::RoomOpen && message.isPublic)
            publicParts.push_back(key.substr(5));
    }
    kvWatcher_Destroy(watcher);
    if (status != NATS_OK)
        return LobbyError(status, "listing the rooms", error);
    return true;
}

void LobbyClient::Close()
{
    if (rooms && quickRevision != 0) {
        LobbyMessage paired;
        paired.kind = LobbyMessageKind::QuickPaired;
        paired.token = claimToken;
        uint64_t revision = 0;
        kvStore_UpdateString(&revision, rooms, kQuickKey, FormatLobbyMessage(paired).c_str(), quickRevision);
        quickRevision = 0;
    }
    // A room whose seat is taken stays, so that a third player is told it is full rather than
    // that it never was; the bucket's time to live removes it.
    if (rooms && !roomKey.empty() && !seatTaken)
        kvStore_Delete(rooms, roomKey.c_str());
    roomKey.clear();
    if (roomSubject)
        natsSubscription_Destroy(roomSubject);
    roomSubject = nullptr;
    if (rooms)
        kvStore_Destroy(rooms);
    rooms = nullptr;
    if (jetStream)
        jsCtx_Destroy(jetStream);
    jetStream = nullptr;
    if (connection) {
        natsConnection_FlushTimeout(connection, 1000);
        natsConnection_Destroy(connection);
    }
    connection = nullptr;
}

} // namespace tarn
