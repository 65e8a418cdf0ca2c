// room_code.h -- a lobby room's code, such as "K7QF-2MX": a public part that names the room in the
// lobby, and a secret part that is never sent to the lobby, only typed by the two players
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// The letters a code is made of: digits and capitals without the ones people mistake for each
// other (0 O, 1 I L) and without U (V), so that a code read aloud or off a screen survives.
inline constexpr std::string_view kRoomAlphabet = "23456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr size_t kRoomPublicLength = 4; // names the room: its key and its subjects
inline constexpr size_t kRoomSecretLength = 3; // proves, later, that the joiner was given the code

struct RoomCode {
    std::string publicPart; // kRoomPublicLength letters of kRoomAlphabet
    std::string secretPart; // kRoomSecretLength letters; empty for a quick match's room
};

// A fresh code from `random` (any 64 bits; each letter takes the next base-30 digit of it).
RoomCode MakeRoomCode(uint64_t random);

// "PUBL-SEC": what the host shows and the joiner types.
std::string FormatRoomCode(const RoomCode &code);

// Reads a code typed by a person: lower case is taken as upper case and the dash may be left out;
// false with a one-line reason when it is not a code.
bool ParseRoomCode(std::string_view text, RoomCode &code, std::string &error);

// The room a viewer names: a whole code or only its public part (what a list of matches shows),
// in either case; its public part, or false with a one-line reason.
bool WatchedRoom(std::string_view text, std::string &publicPart, std::string &error);

// True when `text` is a public part: exactly kRoomPublicLength letters of the alphabet.
bool IsRoomPublicPart(std::string_view text);

} // namespace tarn
