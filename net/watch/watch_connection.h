// watch_connection.h -- what the match's broadcaster and its viewers share of the NATS client: a
// connection of their own to the lobby, owners for the client's objects, and its errors as words
#pragma once

#include <nats/nats.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tarn {

// How long the lobby may take to accept the connection, or to answer one call.
inline constexpr int64_t kWatchLobbyWaitMs = 4000;

struct NatsConnectionDeleter {
    void operator()(natsConnection *connection) const { natsConnection_Destroy(connection); }
};
struct JetStreamDeleter {
    void operator()(jsCtx *context) const { jsCtx_Destroy(context); }
};
struct NatsMsgDeleter {
    void operator()(natsMsg *message) const { natsMsg_Destroy(message); }
};
struct NatsSubscriptionDeleter {
    void operator()(natsSubscription *subscription) const { natsSubscription_Destroy(subscription); }
};
using NatsConnection = std::unique_ptr<natsConnection, NatsConnectionDeleter>;
using JetStream = std::unique_ptr<jsCtx, JetStreamDeleter>;
using NatsMsg = std::unique_ptr<natsMsg, NatsMsgDeleter>;
using NatsSubscription = std::unique_ptr<natsSubscription, NatsSubscriptionDeleter>;
// Unsubscribing deletes the consumer the client made for the subscription, rather than leaving it
// to the server's clean-up of consumers nobody listens to.
struct ConsumerDeleter {
    void operator()(natsSubscription *subscription) const
    {
        natsSubscription_Unsubscribe(subscription);
        natsSubscription_Destroy(subscription);
    }
};
using Consumer = std::unique_ptr<natsSubscription, ConsumerDeleter>;

// An ordered consumer of the watched matches' stream on `filter` (a subject, wildcards allowed),
// read message by message, from where `policy` says.
natsStatus FollowStream(jsCtx *jetStream, const std::string &filter, jsDeliverPolicy policy, Consumer &consumer);

// Connects to `url` and opens JetStream on the connection, each within kWatchLobbyWaitMs. A lost
// connection is not made again: watching ends with a line rather than a silent wait. A lobby that
// accepts the connection and says nothing is given a few tries of at most a second each, so that
// `giveUp` (when given) is seen within a second. False with "the lobby at URL cannot be reached:
// ..." in `error`.
bool ConnectToLobby(const std::string &url, NatsConnection &connection, JetStream &jetStream, std::string &error,
    const std::atomic<bool> *giveUp = nullptr);

// The client's words for `status`, with the detail of its last error on this thread when it has one.
std::string NatsErrorText(natsStatus status);

// True when `status` says the connection is gone (or the lobby stopped answering).
bool LobbyGone(natsStatus status);

} // namespace tarn
