// page_watch.cpp -- the browser build's watched match: the one inbox the page fills, and the calls it
// fills it through (the page fetches the messages from the lobby and checks their signatures)
#include "app/page_watch.h"

#include <cstdint>
#include <string>

namespace tarn {

WatchInbox &PageWatchInbox()
{
    static WatchInbox inbox;
    return inbox;
}

} // namespace tarn

// The page calls these on its own thread; they are exported by name (cmake/TarnWeb.cmake), and
// `used` keeps them in the program although nothing in it calls them. (emscripten's own header,
// whose EMSCRIPTEN_KEEPALIVE says the same, is for platform/web only.)
extern "C" {

// 1 when the inbox took the message, 0 when it is full (the page offers it again shortly) or closed.
__attribute__((used)) int tarn_web_watch_offer(const uint8_t *bytes, int size)
{
    if (!bytes || size < 0)
        return 0;
    return tarn::PageWatchInbox().Offer(bytes, static_cast<size_t>(size)) ? 1 : 0;
}

// Everything the stream held when watching began has been offered.
__attribute__((used)) void tarn_web_watch_caught_up() { tarn::PageWatchInbox().MarkCaughtUp(); }

// No more messages: `reason` in one line, "" when the page stopped.
__attribute__((used)) void tarn_web_watch_close(const char *reason)
{
    tarn::PageWatchInbox().Close(reason ? std::string(reason) : std::string());
}

} // extern "C"
