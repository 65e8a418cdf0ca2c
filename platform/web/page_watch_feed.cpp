// page_watch_feed.cpp -- the page's calls that carry a watched match's messages to the game
#include "platform/web/page_watch_feed.h"

#include <emscripten.h>

#include <mutex>
#include <optional>

namespace tarn {

namespace {

// The page starts following as soon as the program is loaded, which may be before the game asks
// for the match: an offer then is refused (and made again), while the catching up and the close,
// made once, are kept for the listener.
struct Feed {
    std::mutex mutex;
    PageWatchListener *listener = nullptr;
    bool caughtUp = false;
    std::optional<std::string> closed;
};

Feed &PageFeed()
{
    static Feed feed;
    return feed;
}

} // namespace

void ListenToPageWatch(PageWatchListener *listener)
{
    Feed &feed = PageFeed();
    std::lock_guard lock(feed.mutex);
    feed.listener = listener;
    if (!listener)
        return;
    if (feed.caughtUp)
        listener->CaughtUp();
    if (feed.closed)
        listener->Close(*feed.closed);
}

} // namespace tarn

extern "C" {

// 1 when the message was taken, 0 when it must be offered again shortly.
EMSCRIPTEN_KEEPALIVE int tarn_web_watch_offer(const uint8_t *bytes, int size)
{
    tarn::Feed &feed = tarn::PageFeed();
    std::lock_guard lock(feed.mutex);
    return feed.listener && bytes && size >= 0 && feed.listener->Offer(bytes, static_cast<size_t>(size)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tarn_web_watch_caught_up()
{
    tarn::Feed &feed = tarn::PageFeed();
    std::lock_guard lock(feed.mutex);
    feed.caughtUp = true;
    if (feed.listener)
        feed.listener->CaughtUp();
}

EMSCRIPTEN_KEEPALIVE void tarn_web_watch_close(const char *reason)
{
    tarn::Feed &feed = tarn::PageFeed();
    std::lock_guard lock(feed.mutex);
    feed.closed = reason ? reason : "";
    if (feed.listener)
        feed.listener->Close(*feed.closed);
}

} // extern "C"
