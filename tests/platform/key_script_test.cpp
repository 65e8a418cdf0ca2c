// key_script_test.cpp -- the headless key script format
#include "platform/headless/key_script.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(KeyScript, StatesFollowChangesUpToTheFrame)
{
    KeyScript script;
    std::string error;
    // Lines may come in any order, as frame 15 after frame 20 shows. A key is named by decimal or
    // hex code, and "#" starts a comment.
    ASSERT_TRUE(script.Parse("# fighter 1 walks right\n"
                             "frame 10: down 77\n"
                             "frame 20: up 77\n"
                             "frame 15: down 0x01   # Escape\n",
        error))
        << error;
    KeyStates states;
    const struct {
        uint64_t frame;
        uint8_t right, escape;
    } cases[] = { { 9, 0, 0 }, { 10, 0x80, 0 }, { 15, 0x80, 0x80 }, { 20, 0, 0x80 } };
    for (const auto &c : cases) {
        script.StatesAt(c.frame, states);
        EXPECT_EQ(states[77], c.right) << "frame " << c.frame;
        EXPECT_EQ(states[1], c.escape) << "frame " << c.frame;
    }
}

TEST(KeyScript, MalformedLinesAreRefusedWithTheirNumber)
{
    for (const char *text : { "frame x: down 1", "frame 1 down 1", "frame 1: press 1", "frame 1: down 256",
             "frame 1: down", "press escape" }) {
        KeyScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(std::string("\n") + text + "\n", error)) << text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

} // namespace
} // namespace tarn
