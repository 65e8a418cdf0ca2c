// page_watch_feed.h -- in the browser, the web page follows a watched match in the lobby itself and
// hands each message it checked to the game through calls on its own thread; whoever watches
// listens here
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn {

class PageWatchListener {
public:
    virtual ~PageWatchListener() = default;
    // False when the message cannot be taken now: the page offers it again shortly.
    virtual bool Offer(const uint8_t *bytes, size_t size) = 0;
    // Everything the lobby held when watching began has been offered.
    virtual void CaughtUp() = 0;
    // No more messages: why, in one line ("" when the page stopped watching).
    virtual void Close(std::string reason) = 0;
};

// Until a listener is set (or after it is cleared with null), the page's offers are refused; the
// catching up and the close it made are kept and told to the listener when it comes.
void ListenToPageWatch(PageWatchListener *listener);

} // namespace tarn
