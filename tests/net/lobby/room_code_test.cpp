// room_code_test.cpp -- room codes read as people type them, refused when they cannot be one
#include "net/lobby/room_code.h"

#include <gtest/gtest.h>

#include <set>

namespace tarn {
namespace {

// Six inputs, including zero and the all-ones value, each become a code that is formatted, parsed
// back and compared part by part.
TEST(RoomCode, MadeCodesUseTheAlphabetAndReadBack)
{
    std::set<std::string> publicParts;
    for (uint64_t random : { 0ull, 1ull, 29ull, 30ull, 0x123456789abcdefull, ~0ull }) {
        const RoomCode made = MakeRoomCode(random);
        ASSERT_TRUE(IsRoomPublicPart(made.publicPart)) << made.publicPart;
        ASSERT_EQ(made.secretPart.size(), kRoomSecretLength);
        RoomCode read;
        std::string error;
        // The round trip goes through the typed form, so FormatRoomCode's output must be text that
        // ParseRoomCode accepts; on failure the parse error is printed.
        ASSERT_TRUE(ParseRoomCode(FormatRoomCode(made), read, error)) << error;
        EXPECT_EQ(read.publicPart, made.publicPart);
        EXPECT_EQ(read.secretPart, made.secretPart);
        // A repeated public part would be stored once, so a collision between any two inputs
        // leaves the set with fewer than six.
        publicParts.insert(made.publicPart);
    }
    EXPECT_EQ(publicParts.size(), 6u) << "different randomness, different rooms";
}

// Each typed string is either read into the expected upper-case parts or refused; lower case and a
// missing dash are read, a space or a misplaced dash are not.
TEST(RoomCode, TypedCodesAreReadOrRefused)
{
    const struct {
        const char *typed;
        const char *publicPart, *secretPart; // nullptr: refused
    } cases[] = {
        { "K7QF-2MX", "K7QF", "2MX" },
        { "k7qf-2mx", "K7QF", "2MX" },
        { "K7QF2MX", "K7QF", "2MX" },
        { "K7QF-2M", nullptr, nullptr }, // a letter short
        { "K7QF-2MXX", nullptr, nullptr },
        { "K7-QF2MX", nullptr, nullptr }, // the dash in the wrong place
        { "K0QF-2MX", nullptr, nullptr }, // 0, O, 1, I, L and U are never used
        { "KOQF-2MX", nullptr, nullptr },
        { "K7QF-2MI", nullptr, nullptr },
        { "K7QF 2MX", nullptr, nullptr },
        { "", nullptr, nullptr },
    };
    for (const auto &c : cases) {
        RoomCode code;
        std::string error;
        const bool read = ParseRoomCode(c.typed, code, error);
        // Success must match whether the case lists parts, and the typed text and error are
        // printed on a mismatch.
        ASSERT_EQ(read, c.publicPart != nullptr) << c.typed << ": " << error;
        if (read) {
            EXPECT_EQ(code.publicPart, c.publicPart);
            EXPECT_EQ(code.secretPart, c.secretPart);
        } else {
            // Every refusal must carry the same phrase, matched as a substring so the rest of the
            // message may vary.
            EXPECT_NE(error.find("not a room code"), std::string::npos) << error;
        }
    }
}

} // namespace
} // namespace tarn
