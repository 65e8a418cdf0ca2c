// lobby_client.h -- meeting the other player through the lobby (a NATS server with JetStream):
// opening a room, taking a room's seat by its code, quick match, and the host's address handed to
// the joiner over the room's subject
#pragma once

#include "net/lobby/room_code.h"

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
    // `waitMs` for the joiner who took the seat to ask where to connect, and answers `host`:`port`.
    bool WaitForJoiner(const std::string &host, uint16_t port, uint32_t waitMs, std::string &error);

    // Joiner: takes the seat of the room whose code starts with `publicPart` (one joiner only: the
    // seat is taken by a compare-and-set on the room's entry) and asks its host for the address.
    bool JoinRoom(const std::string &publicPart, std::string &host, uint16_t &port, std::string &error);

    // Quick match: takes the seat of the player waiting in the quick-match slot, or opens a room
    // and waits in the slot. `hosting` says which; a joiner also gets the host's address. Each
    // waiting player is taken by one other player only (compare-and-set on the slot).
    bool QuickMatch(uint64_t random, bool &hosting, std::string &host, uint16_t &port, std::string &error);

    // The public rooms waiting for a joiner now (their public parts; a room whose entry is not the
    // game's is left out), at most `limit` of them: what a list of rooms to join shows. Private
    // rooms and rooms whose seat is taken are never listed.
    bool ListPublicRooms(size_t limit, std::vector<std::string> &publicParts, std::string &error);

    // The address this machine reaches the lobby from: what a host tells its joiner until a
    // transport that finds its own way through routers replaces the lobby's address exchange.
    std::string LocalAddress() const;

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
    bool SeatTaken();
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
    LobbyFailure failure = LobbyFailure::None;
};

} // namespace tarn
