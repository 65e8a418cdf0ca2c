// lobby_message.h -- the lines the game writes into the lobby (room entries, the quick-match slot)
// and sends over a room's subject (the join request and the host's answer), and their reader.
// Whatever the lobby hands back may have been written by anyone, so it is read as hostile input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn {

// The lobby's layout, shared by every game that meets there (and by the server's permissions in
// lobby/nats-server.conf):
//   bucket "tarn_rooms" (key-value, one revision kept, entries live kLobbyEntryTtlMs unless
//     rewritten): key "room.<PUBLIC>" holds a RoomOpen or RoomTaken line; key "quick" holds the
//     quick-match slot (QuickWait naming the room of the player waiting, or QuickPaired)
//   subject "tarn.room.<PUBLIC>": the seat holder's JoinRequest with its description of how it can
//     be reached, answered with the host's Welcome and the host's description
inline constexpr const char *kLobbyBucket = "tarn_rooms";
inline constexpr const char *kQuickKey = "quick";
inline constexpr int64_t kLobbyEntryTtlMs = 30000;
// Room entries and the slot are short; the messages on a room's subject carry a description of the
// ways to reach a machine (several addresses), which is longer.
inline constexpr size_t kLobbyEntryMax = 128;
inline constexpr size_t kLobbyMessageMax = 1200;
inline constexpr size_t kClaimTokenLength = 8; // letters of the room codes' alphabet

enum class LobbyMessageKind : uint8_t {
    RoomOpen, // "tarn-room 1 open public|private": a host waits in the room
    RoomTaken, // "tarn-room 1 taken TOKEN": the joiner who wrote TOKEN has the seat
    QuickWait, // "tarn-quick 1 wait PUBLIC": a player waits for a quick match in that room
    QuickPaired, // "tarn-quick 1 paired TOKEN": the player who wrote TOKEN took the last one waiting
    JoinRequest, // "tarn-join 1 TOKEN DESCRIPTION": the joiner who took the seat with TOKEN asks in
    Welcome, // "tarn-welcome 1 DESCRIPTION": the host's answer
};

struct LobbyMessage {
    LobbyMessageKind kind = LobbyMessageKind::RoomOpen;
    bool isPublic = false; // RoomOpen
    std::string room; // QuickWait: the public part of the room's code
    // RoomTaken, QuickPaired: the claimer's own random letters, so that a claimer whose write was
    // answered too late can still tell, by reading the entry again, that the write was its own.
    std::string token;
    // JoinRequest, Welcome: how the sender can be reached, words of printable text that only the
    // connection reads (and checks again, as it came through the lobby)
    std::string description;
};

// The line for `message`.
std::string FormatLobbyMessage(const LobbyMessage &message);

// Reads one line; false with a one-line reason when it is not one of the lines above (another
// version's, too long, a control character, a field out of range).
bool ParseLobbyMessage(const void *data, size_t size, LobbyMessage &message, std::string &error);

} // namespace tarn
