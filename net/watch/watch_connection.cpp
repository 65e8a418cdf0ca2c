// watch_connection.cpp -- the watching side's connection to the lobby
#include "net/watch/watch_connection.h"

#include "net/watch/watch_wire.h"

namespace tarn {

namespace {

// The tries' time limits: a lobby far away still gets one long enough for its greeting (two round
// trips), and the sum is kWatchLobbyWaitMs.
constexpr int64_t kConnectTriesMs[] = { 250, 500, 1000, 1000, 1250 };
static_assert(250 + 500 + 1000 + 1000 + 1250 == kWatchLobbyWaitMs);

natsStatus TryConnect(const std::string &url, int64_t timeoutMs, natsConnection *&connection)
{
    natsOptions *options = nullptr;
    natsStatus status = natsOptions_Create(&options);
    if (status == NATS_OK)
        status = natsOptions_SetURL(options, url.c_str());
    if (status == NATS_OK)
        status = natsOptions_SetTimeout(options, timeoutMs);
    if (status == NATS_OK)
        status = natsOptions_SetAllowReconnect(options, false);
    if (status == NATS_OK)
        status = natsConnection_Connect(&connection, options);
    natsOptions_Destroy(options);
    return status;
}

} // namespace

bool ConnectToLobby(const std::string &url, NatsConnection &connection, JetStream &jetStream, std::string &error,
    const std::atomic<bool> *giveUp)
{
    natsConnection *raw = nullptr;
    natsStatus status = NATS_TIMEOUT;
    // Only a lobby that took the connection and did not answer in time is tried again: one that
    // refuses it is not there.
    for (const int64_t timeoutMs : kConnectTriesMs) {
        if (status != NATS_TIMEOUT || (giveUp && *giveUp))
            break;
        status = TryConnect(url, timeoutMs, raw);
    }
    connection.reset(raw);
    if (status == NATS_OK) {
        jsOptions js;
        jsOptions_Init(&js);
        js.Wait = kWatchLobbyWaitMs;
        jsCtx *context = nullptr;
        status = natsConnection_JetStream(&context, raw, &js);
        jetStream.reset(context);
    }
    if (status != NATS_OK) {
        error = "the lobby at " + url + " cannot be reached: " + NatsErrorText(status);
        jetStream.reset();
        connection.reset();
        return false;
    }
    return true;
}

natsStatus FollowStream(jsCtx *jetStream, const std::string &filter, jsDeliverPolicy policy, Consumer &consumer)
{
    jsSubOptions options;
    jsSubOptions_Init(&options);
    options.Stream = kWatchStream;
    options.Ordered = true;
    options.Config.DeliverPolicy = policy;
    natsSubscription *raw = nullptr;
    jsErrCode code = static_cast<jsErrCode>(0);
    const natsStatus status = js_SubscribeSync(&raw, jetStream, filter.c_str(), nullptr, &options, &code);
    consumer.reset(raw);
    return status;
}

std::string NatsErrorText(natsStatus status)
{
    std::string text = natsStatus_GetText(status);
    if (const char *last = nats_GetLastError(nullptr); last && *last)
        text = last;
    return text;
}

bool LobbyGone(natsStatus status)
{
    return status == NATS_NO_SERVER || status == NATS_CONNECTION_CLOSED || status == NATS_IO_ERROR
        || status == NATS_STALE_CONNECTION || status == NATS_CONNECTION_DISCONNECTED || status == NATS_NO_RESPONDERS;
}

} // namespace tarn
