// page_watch.h -- in the browser, the web page fetches a watched match's messages from the lobby
// and checks their signatures itself; they reach the game through this inbox
#pragma once

#include "net/watch/watch_inbox.h"

namespace tarn {

// The one inbox the page offers the watched match's messages to (the browser build only).
WatchInbox &PageWatchInbox();

} // namespace tarn
