// terminal.cpp -- raw keys over termios and poll, with a plain-input fallback
#include "platform/terminal.h"

#include <csignal>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace tarn {
namespace {

static_assert(sizeof(termios) <= 64, "KeyReader keeps the settings in 64 bytes");

// Ctrl-C arrives as a signal even in raw mode; the handler only records it, so that the reading
// loop ends normally and the terminal settings are restored.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }

} // namespace

TerminalKey DecodeTerminalKey(const uint8_t *bytes, size_t count, size_t &used)
{
    used = 0;
    if (count == 0)
        return TerminalKey::None;
    used = 1;
    if (bytes[0] == 0x1B && count >= 3 && (bytes[1] == '[' || bytes[1] == 'O')) {
        used = 3;
        if (bytes[2] == 'C')
            return TerminalKey::Right;
        if (bytes[2] == 'D')
            return TerminalKey::Left;
        return TerminalKey::Other;
    }
    switch (bytes[0]) {
    case ' ':
        return TerminalKey::Space;
    case 'q':
    case 'Q':
        return TerminalKey::Quit;
    case 0x03:
        return TerminalKey::Interrupt;
    default:
        return TerminalKey::Other;
    }
}

bool IsTerminal(std::FILE *stream) { return isatty(fileno(stream)) == 1; }

KeyReader::KeyReader()
{
    interrupted = 0;
    std::signal(SIGINT, OnInterrupt);
    termios settings {};
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &settings) != 0)
        return;
    std::memcpy(saved, &settings, sizeof settings);
    settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    raw = tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0;
}

KeyReader::~KeyReader()
{
    if (raw) {
        termios settings {};
        std::memcpy(&settings, saved, sizeof settings);
        tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    }
    std::signal(SIGINT, SIG_DFL);
}

TerminalKey KeyReader::Read(int timeoutMs)
{
    if (interrupted)
        return TerminalKey::Interrupt;
    if (pendingCount == 0 && !ended) {
        pollfd in { STDIN_FILENO, POLLIN, 0 };
        if (poll(&in, 1, timeoutMs) > 0) {
            const ssize_t n = read(STDIN_FILENO, pending, sizeof pending);
            if (n > 0)
                pendingCount = static_cast<size_t>(n);
            else if (n == 0 && !raw)
                ended = true; // a file or pipe has nothing more to say
        }
    } else if (ended && timeoutMs > 0) {
        poll(nullptr, 0, timeoutMs); // keep the caller's pace without input
    }
    if (interrupted)
        return TerminalKey::Interrupt;
    size_t used = 0;
    const TerminalKey key = DecodeTerminalKey(pending, pendingCount, used);
    std::memmove(pending, pending + used, pendingCount - used);
    pendingCount -= used;
    return key;
}

} // namespace tarn
