// lobby_client.h -- meeting the other player through the lobby (a NATS server with JetStream):
// opening a room, taking a room's seat by its code, quick match, and the two sides' descriptions of
// how they can be reached swapped over the room's subject
#pragma once

#include "net/connect_progress.h"
#include "net/lobby/room_code.h"

#include <chrono>

#include <cstdint>
#include <string>
#include <vector>

typedef struct __natsConnection natsConnection;
typedef struct __jsCtx jsCtx;
typedef struct __kvStore kvStore;
typedef struct __natsSubscription natsSubscription;

namespace tarn {

// How long the lobby may take to answer a connection or a call before it counts as unreachable:
// with the program's start-up, a lobby that never answers is reported within 5 s.
inline constexpr int64_t kLobbyConnectMs = 4000;

// Why the last call that returned false did, so that the program can end with a status that says so.
enum class LobbyFailure : uint8_t {
    None,
    Unreachable, // no lobby at the address, or it stopped answering
    UnknownRoom, // no room under that code: never opened, or its host is gone and it expired
    RoomFull, // another player has the seat
    HostLeft, // the room's host did not answer the joiner
    NoOpponent, // nobody joined while the host waited
    Refused, // the lobby sent what this game does not understand, or refused a call
};

class LobbyClient {
public:
    LobbyClient() = default;
    ~LobbyClient();
    LobbyClient(const LobbyClient &) = delete;
    LobbyClient &operator=(const LobbyClient &) = delete;

    // Connects to the lobby at `url` ("nats://HOST:PORT") and opens the room bucket, giving up
    // after kLobbyConnectMs.
    bool Connect(const std::string &url, std::string &error);

    // Host: opens a room under a fresh code made from `random` and listens on its subject. The
    // room is public (listed for everyone) or private (found only by its code); the secret part
    // of the code never reaches the lobby.
    bool OpenRoom(bool isPublic, uint64_t random, RoomCode &code, std::string &error);
    // Host: keeps the room (and a quick-match slot this side holds) alive while it waits up to
    // `waitMs` for the joiner who took the seat to ask in with its `joinerDescription` (how it can
    // be reached), and answers with this side's `description`. Requests from anyone but the seat's
    // holder are ignored.
    bool WaitForJoiner(
        const std::string &description, uint32_t waitMs, std::string &joinerDescription, std::string &error);
    // The same wait in steps of at most `ms`, for a screen that shows it: Waiting until the joiner
    // asked in (Done) or `waitMs` since the first step have passed (Failed).
    ConnectProgress AwaitJoiner(const std::string &description, uint32_t waitMs, uint32_t ms,
        std::string &joinerDescription, std::string &error);
    // The milliseconds left of the host's wait.
    uint32_t JoinerWaitLeftMs() const;

    // Joiner: takes the seat of the room whose code starts with `publicPart` (one joiner only: the
    // seat is taken by a compare-and-set on the room's entry).
    bool TakeSeat(const std::string &publicPart, std::string &error);
    // Joiner, seated: asks the host in with this side's `description` and gets the host's.
    bool AskHost(const std::string &description, std::string &hostDescription, std::string &error);

    // Quick match: takes the seat of the player waiting in the quick-match slot, or opens a room
    // and waits in the slot. `hosting` says which. Each waiting player is taken by one other
    // player only (compare-and-set on the slot).
    bool QuickMatch(uint64_t random, bool &hosting, std::string &error);

    // The public rooms waiting for a joiner now (their public parts; a room whose entry is not the
    // game's is left out), at most `limit` of them: what a list of rooms to join shows. Private
    // rooms and rooms whose seat is taken are never listed.
    bool ListPublicRooms(size_t limit, std::vector<std::string> &publicParts, std::string &error);

    // Once the two have met: words that name this meeting alike on both sides (the room and the
    // seat holder's letters), for the connection to bind its proof to.
    const std::string &Meeting() const { return meeting; }

    LobbyFailure Failure() const { return failure; }

    // Removes the room this side opened (unless a joiner has its seat: then the room stays, full,
    // until it expires) and frees a quick-match slot it holds; then disconnects.
    void Close();

private:
    bool Fail(LobbyFailure kind, std::string text, std::string &error);
    bool LobbyError(int status, const std::string &doing, std::string &error);
    // Rewrites the room's entry and the quick-match slot this side holds, so that they outlive
    // the bucket's time to live while the host waits.
    bool KeepAlive(std::string &error);
    // The letters of the player holding the seat of this side's room ("" while it is free).
    std::string SeatHolder();
    // Rewrites `key` with `line` if it is still at `revision`, which becomes the new one. A write
    // whose answer came too late (a busy cluster) may still have been made: reading the entry again
    // tells, since every line this client writes is its own (its room, its claim token). NATS_OK
    // when the entry now holds `line`.
    int Rewrite(const std::string &key, const std::string &line, uint64_t &revision);

    natsConnection *connection = nullptr;
    jsCtx *jetStream = nullptr;
    kvStore *rooms = nullptr;
    natsSubscription *roomSubject = nullptr;
    std::string roomKey; // "room.PUBL" of the room this side opened, "" for none
    std::string roomLine; // the entry written there
    uint64_t roomRevision = 0;
    uint64_t quickRevision = 0; // the quick-match slot's revision while this side waits in it
    bool seatTaken = false;
    std::string claimToken; // this client's letters in the entries it claims
    std::string seatRoom; // the public part of the room whose seat this side took
    std::string meeting;
    // The host's wait for the joiner: whether it began, its end, and when the entries are rewritten.
    bool awaitingJoiner = false;
    std::chrono::steady_clock::time_point joinerDeadline, nextKeepAlive;
    LobbyFailure failure = LobbyFailure::None;
};

} // namespace tarn
