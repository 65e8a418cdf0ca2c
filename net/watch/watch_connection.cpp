// watch_connection.cpp -- the watching side's connection to the lobby
#include "net/watch/watch_connection.h"

namespace tarn {

bool ConnectToLobby(const std::string &url, NatsConnection &connection, JetStream &jetStream, std::string &error)
{
    natsOptions *options = nullptr;
    natsStatus status = natsOptions_Create(&options);
    if (status == NATS_OK)
        status = natsOptions_SetURL(options, url.c_str());
    if (status == NATS_OK)
        status = natsOptions_SetTimeout(options, kWatchLobbyWaitMs);
    if (status == NATS_OK)
        status = natsOptions_SetAllowReconnect(options, false);
    natsConnection *raw = nullptr;
    if (status == NATS_OK)
        status = natsConnection_Connect(&raw, options);
    natsOptions_Destroy(options);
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
