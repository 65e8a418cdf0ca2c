// page_watch.cpp -- the inbox the web page fills with the watched match's messages (the browser
// build only): it listens to the page's calls from the first time it is asked for
#include "app/page_watch.h"

#include "platform/web/page_watch_feed.h"

namespace tarn {

namespace {

class InboxListener final : public PageWatchListener {
public:
    bool Offer(const uint8_t *bytes, size_t size) override { return inbox.Offer(bytes, size); }
    void CaughtUp() override { inbox.MarkCaughtUp(); }
    void Close(std::string reason) override { inbox.Close(std::move(reason)); }

    WatchInbox inbox;
};

} // namespace

WatchInbox &PageWatchInbox()
{
    static InboxListener listener;
    ListenToPageWatch(&listener);
    return listener.inbox;
}

} // namespace tarn
