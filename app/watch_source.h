// watch_source.h -- where a watched match's messages come from: the lobby, through a follower of
// the match's stream (the desktop game), or the web page that follows it for the browser build
#pragma once

#include "app/match_setup.h"
#include "net/watch/watch_inbox.h"
#include "net/watch/watch_wire.h"

#include <memory>
#include <string>

namespace tarn {

class WatchFollower;

class WatchSource {
public:
    WatchSource();
    ~WatchSource();
    WatchSource(const WatchSource &) = delete;
    WatchSource &operator=(const WatchSource &) = delete;

    // Finds the newest match of the set-up's room in its lobby and starts taking its messages into
    // Inbox(); false with a one-line reason (the program then exits with FailureStatus()).
    bool Start(const MatchSetup &setup, std::string &error);
    WatchInbox &Inbox() { return *inbox; }
    // How the messages' signatures are checked here (in the browser, the page checked them).
    WatchSignatureCheck Check() const;
    int FailureStatus() const { return failureStatus; }
    // Stops taking messages.
    void Stop();

private:
    WatchInbox *inbox = nullptr;
    std::unique_ptr<WatchInbox> ownInbox;
    std::shared_ptr<WatchFollower> follower; // shared: the browser build has no follower type
    int failureStatus = 0;
};

} // namespace tarn
