// page_watch_feed.cpp -- the page's calls that carry a watched match's messages to the game
#include "platform/web/page_watch_feed.h"

#include <emscripten.h>

#include <atomic>

namespace tarn {

namespace {
std::atomic<PageWatchListener *> pageWatchListener { nullptr };
} // namespace

void ListenToPageWatch(PageWatchListener *listener) { pageWatchListener.store(listener); }

} // namespace tarn

extern "C" {

// 1 when the message was taken, 0 when it must be offered again shortly.
EMSCRIPTEN_KEEPALIVE int tarn_web_watch_offer(const uint8_t *bytes, int size)
{
    tarn::PageWatchListener *listener = tarn::pageWatchListener.load();
    return listener && bytes && size >= 0 && listener->Offer(bytes, static_cast<size_t>(size)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tarn_web_watch_caught_up()
{
    if (tarn::PageWatchListener *listener = tarn::pageWatchListener.load())
        listener->CaughtUp();
}

EMSCRIPTEN_KEEPALIVE void tarn_web_watch_close(const char *reason)
{
    if (tarn::PageWatchListener *listener = tarn::pageWatchListener.load())
        listener->Close(reason ? reason : "");
}

} // extern "C"
