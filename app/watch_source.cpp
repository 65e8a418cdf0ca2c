// watch_source.cpp -- the watched match's messages from the lobby (desktop) or from the page
#include "app/watch_source.h"

#include "app/exit_codes.h"
#if TARN_WITH_LOBBY
#include "net/watch/watch_follower.h"
#include "net/watch/watch_keys.h"
#endif
#if TARN_WITH_PAGE_WATCH
#include "app/page_watch.h"
#endif

namespace tarn {

namespace {
#if !TARN_WITH_LOBBY
// The web page checks every signature with the browser's own Ed25519 before a message reaches the
// game; a build without either has nothing to check.
bool CheckedBeforehand(const WatchKey &, const uint8_t *, size_t, const uint8_t *) { return true; }
#endif
} // namespace

WatchSource::WatchSource() = default;

WatchSource::~WatchSource() { Stop(); }

bool WatchSource::Start(const MatchSetup &setup, std::string &error)
{
#if TARN_WITH_LOBBY
    if (setup.lobby.url.empty()) {
        failureStatus = kExitBadCommandLine;
        error = "watching needs a lobby: give --lobby nats://HOST:PORT, or 'lobby = ...' in the settings";
        return false;
    }
    follower = std::make_shared<WatchFollower>();
    if (!follower->Find(setup.lobby.url, setup.watchRoom, error)) {
        failureStatus = kExitNetwork;
        return false;
    }
    ownInbox = std::make_unique<WatchInbox>();
    inbox = ownInbox.get();
    follower->Follow(*inbox);
    return true;
#elif TARN_WITH_PAGE_WATCH
    (void)setup;
    (void)error;
    inbox = &PageWatchInbox();
    return true;
#else
    (void)setup;
    failureStatus = kExitLocalError;
    error = "this build cannot watch matches";
    return false;
#endif
}

WatchSignatureCheck WatchSource::Check() const
{
#if TARN_WITH_LOBBY
    return CheckWatchSignature;
#else
    return CheckedBeforehand;
#endif
}

void WatchSource::Stop()
{
#if TARN_WITH_LOBBY
    if (follower)
        follower->Stop();
#endif
}

} // namespace tarn
