// greeting.h -- the two games' greeting over any connection: each sends its version, data
// checksum and the host's match, and both refuse a match between games that differ
#pragma once

#include "net/connect_progress.h"
#include "net/packet.h"
#include "net/transport.h"

#include <cstdint>
#include <string>

namespace tarn {

class Greeting {
public:
    // Sends `mine` on the first call; the peer's greeting, within `waitMs` of that call, goes to
    // `theirs`. Each call waits at most `ms`. Failed with a one-line reason when none comes, when
    // the connection closes, when it is not a greeting, or when the versions or the data differ
    // (both sides refuse alike, as both compare).
    ConnectProgress Await(Transport &transport, const HelloMessage &mine, HelloMessage &theirs, uint32_t waitMs,
        uint32_t ms, std::string &error);
    ConnectFailure Failure() const { return failure; }

private:
    ConnectProgress Fail(ConnectFailure kind, std::string text, std::string &error);

    bool sent = false;
    uint64_t sentAt = 0;
    ConnectFailure failure = ConnectFailure::None;
};

} // namespace tarn
