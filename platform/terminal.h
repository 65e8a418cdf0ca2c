// terminal.h -- keys from the controlling terminal one at a time, and whether a stream is a terminal
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tarn {

enum class TerminalKey : uint8_t {
    None, // nothing arrived in time
    Space,
    Quit, // q or Q
    Left, // the left arrow
    Right, // the right arrow
    Interrupt, // Ctrl-C
    Other,
};

// The key that a burst of bytes read from a terminal stands for: a single byte, or an arrow's
// escape sequence (ESC [ C / ESC [ D, or ESC O C / ESC O D in application mode). `used` receives
// how many bytes make up the key. No bytes give None.
TerminalKey DecodeTerminalKey(const uint8_t *bytes, size_t count, size_t &used);

// True when `stream` is a terminal.
bool IsTerminal(std::FILE *stream);

// Standard input read key by key. On a terminal, input is switched to unbuffered, unechoed keys
// for the life of the object and restored afterwards (Ctrl-C still interrupts the program's
// loop, which then restores the terminal); otherwise the bytes of a file or pipe are read as they
// come, and once the input ends no more keys arrive.
class KeyReader {
public:
    KeyReader();
    ~KeyReader();
    KeyReader(const KeyReader &) = delete;
    KeyReader &operator=(const KeyReader &) = delete;

    // Waits up to `timeoutMs` for a key; None when none arrived.
    TerminalKey Read(int timeoutMs);

private:
    bool raw = false;
    bool ended = false;
    uint8_t pending[16] {};
    size_t pendingCount = 0;
    unsigned char saved[64] {}; // the terminal settings to restore (a struct termios)
};

} // namespace tarn
