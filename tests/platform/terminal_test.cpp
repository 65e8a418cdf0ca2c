// terminal_test.cpp -- bytes from a terminal decoded into keys, arrows' escape sequences included
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn {
namespace {

TEST(Terminal, BytesDecodeIntoKeys)
{
    const struct {
        std::string bytes;
        TerminalKey key;
        size_t used;
    } cases[] = {
        { " ", TerminalKey::Space, 1 },
        { "q", TerminalKey::Quit, 1 },
        { "Qx", TerminalKey::Quit, 1 }, // one key at a time
        { "\x03", TerminalKey::Interrupt, 1 },
        { "\x1b[C", TerminalKey::Right, 3 },
        { "\x1b[D q", TerminalKey::Left, 3 },
        { "\x1bOC", TerminalKey::Right, 3 }, // application cursor mode
        { "\x1b[A", TerminalKey::Other, 3 }, // up: a whole sequence, ignored
        { "\x1b", TerminalKey::Other, 1 }, // a lone escape
        { "x", TerminalKey::Other, 1 },
        { "", TerminalKey::None, 0 },
    };
    for (const auto &c : cases) {
        size_t used = 99;
        EXPECT_EQ(DecodeTerminalKey(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size(), used), c.key)
            << c.bytes;
        EXPECT_EQ(used, c.used) << c.bytes;
    }
}

} // namespace
} // namespace tarn
