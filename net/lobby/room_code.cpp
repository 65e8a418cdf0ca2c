// room_code.cpp -- making, showing and reading room codes
#include "net/lobby/room_code.h"

namespace tarn {

namespace {

// The alphabet has no lower case, so callers upper-case a letter before asking.
bool InAlphabet(char letter) { return kRoomAlphabet.find(letter) != std::string_view::npos; }

// Always false, so a caller can end with `return NotACode(text, error)`.
bool NotACode(std::string_view text, std::string &error)
{
    // At most 32 of the letters typed are repeated: enough to recognise them, never a screenful.
    std::string shown(text.substr(0, 32));
    error = "not a room code (such as K7QF-2MX): " + shown;
    return false;
}

// Only ASCII a to z change; any other byte passes through and then fails InAlphabet.
char Upper(char letter) { return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter; }

} // namespace

RoomCode MakeRoomCode(uint64_t random)
{
    // Seven base-30 digits use 35 of the 64 bits, so the letters are as good as uniform.
    RoomCode code;
    // Each call takes the lowest base-30 digit left: with random 31 the first letter is
    // kRoomAlphabet[1] '3', random becomes 1, the second letter is '3', and every later one is
    // '2', giving "3322-222".
    auto next = [&random] {
        const char letter = kRoomAlphabet[random % kRoomAlphabet.size()];
        random /= kRoomAlphabet.size();
        return letter;
    };
    // The public part takes the lowest four digits and the secret the next three.
    for (size_t i = 0; i < kRoomPublicLength; ++i)
        code.publicPart += next();
    for (size_t i = 0; i < kRoomSecretLength; ++i)
        code.secretPart += next();
    return code;
}

std::string FormatRoomCode(const RoomCode &code)
{
    // A quick match's room, with no secret, shows only its four letters, with no dash.
    return code.secretPart.empty() ? code.publicPart : code.publicPart + "-" + code.secretPart;
}

bool ParseRoomCode(std::string_view text, RoomCode &code, std::string &error)
{
    std::string letters;
    for (const char c : text) {
        // A dash is skipped only while exactly four letters are in hand, so "K7QF-2MX" and
        // "k7qf2mx" parse but "K7-QF2MX" fails on its dash.
        if (c == '-' && letters.size() == kRoomPublicLength)
            continue;
        const char letter = Upper(c);
        // An eighth letter fails at once rather than after the whole text is read.
        if (!InAlphabet(letter) || letters.size() == kRoomPublicLength + kRoomSecretLength)
            return NotACode(text, error);
        letters += letter;
    }
    // Fewer than seven letters fails here, and so does empty text.
    if (letters.size() != kRoomPublicLength + kRoomSecretLength)
        return NotACode(text, error);
    code.publicPart = letters.substr(0, kRoomPublicLength);
    code.secretPart = letters.substr(kRoomPublicLength);
    return true;
}

bool IsRoomPublicPart(std::string_view text)
{
    // This does not upper-case anything; WatchedRoom passes it an upper-cased copy.
    if (text.size() != kRoomPublicLength)
        return false;
    for (const char c : text)
        if (!InAlphabet(c))
            return false;
    return true;
}

bool WatchedRoom(std::string_view text, std::string &publicPart, std::string &error)
{
    // The upper-cased copy is only for the public-part test; ParseRoomCode is given the text as
    // typed and upper-cases it itself.
    std::string upper(text);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (IsRoomPublicPart(upper)) {
        publicPart = upper;
        return true;
    }
    RoomCode code;
    // A public part followed by a dash, such as "K7QF-", has four letters where seven are needed,
    // so it fails here with ParseRoomCode's reason.
    if (!ParseRoomCode(text, code, error))
        return false;
    publicPart = code.publicPart;
    return true;
}

} // namespace tarn
