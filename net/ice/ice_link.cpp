// ice_link.cpp -- one libnice agent (RFC 5245, one stream of one UDP component) run on a main
// context of its own, which the caller's thread iterates inside every wait
#include "net/ice/ice_link.h"

#include "net/local_addresses.h"
#include "net/monotonic_ms.h"

#include <nice/agent.h>
#include <nice/debug.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tarn {

namespace {

// The stream's only component: every libnice call on the stream names it.
constexpr unsigned kComponent = 1;
// How long the destructor waits for the relay to hear that its allocation is no longer needed;
// on a lost answer the allocation simply expires on the relay.
constexpr uint32_t kCloseWaitMs = 2000;
// The longest single poll, so that a wait notices its deadline even when the agent has no timer.
constexpr uint32_t kPollSliceMs = 50;
// Sources run per Receive that finds the queue empty: enough for a burst, never endless.
constexpr int kPendingRunsMax = 64;

// GLib and libnice write their warnings to stderr themselves; the game prints one line per failure,
// so theirs are kept for TARN_ICE_DEBUG, which also turns on libnice's own tracing.
bool IceDebug() { return std::getenv("TARN_ICE_DEBUG") != nullptr; }

// Prints only when the user data is non-null, and RouteGlibLogs sets it only under TARN_ICE_DEBUG.
// Otherwise every GLib and libnice message is dropped.
void GlibLog(const gchar *domain, GLogLevelFlags, const gchar *message, gpointer debug)
{
    if (debug)
        std::fprintf(stderr, "ice: %s: %s\n", domain ? domain : "glib", message ? message : "");
}

void RouteGlibLogs()
{
    // The default handler and libnice's debug switch are process-wide, so they are set once
    // however many links start. The environment variable is read only at that first Start.
    static std::once_flag once;
    std::call_once(once, [] {
        const bool debug = IceDebug();
        g_log_set_default_handler(GlibLog, debug ? GINT_TO_POINTER(1) : nullptr);
        if (debug)
            nice_debug_enable(TRUE);
        else
            nice_debug_disable(TRUE);
    });
}

// libnice wants its servers as addresses: a name is resolved here, to its first IPv4 address.
bool ResolveIpv4(const std::string &host, std::string &address)
{
    // AF_INET restricts the lookup to IPv4, and only the first address found is used.
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    // A failed lookup or an empty result list leaves `address` untouched.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    address = text;
    return ok;
}

// Any type not listed, host included, becomes Host. ToNice below maps the same way in reverse.
IceCandidateType FromNice(NiceCandidateType type)
{
    switch (type) {
    case NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE:
        return IceCandidateType::ServerReflexive;
    case NICE_CANDIDATE_TYPE_PEER_REFLEXIVE:
        return IceCandidateType::PeerReflexive;
    case NICE_CANDIDATE_TYPE_RELAYED:
        return IceCandidateType::Relayed;
    default:
        return IceCandidateType::Host;
    }
}

NiceCandidateType ToNice(IceCandidateType type)
{
    switch (type) {
    case IceCandidateType::ServerReflexive:
        return NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE;
    case IceCandidateType::PeerReflexive:
        return NICE_CANDIDATE_TYPE_PEER_REFLEXIVE;
    case IceCandidateType::Relayed:
        return NICE_CANDIDATE_TYPE_RELAYED;
    default:
        return NICE_CANDIDATE_TYPE_HOST;
    }
}

// This side's IPv4 UDP candidates as the other side will read them.
std::vector<IceCandidate> LocalCandidates(NiceAgent *agent, unsigned streamId)
{
    std::vector<IceCandidate> candidates;
    // The caller owns the returned list and its candidates, which are freed together below.
    GSList *list = nice_agent_get_local_candidates(agent, streamId, kComponent);
    for (GSList *item = list; item; item = item->next) {
        const auto *nice = static_cast<const NiceCandidate *>(item->data);
        // TCP and IPv6 candidates are skipped because the description line carries only UDP over
        // IPv4.
        if (nice->transport != NICE_CANDIDATE_TRANSPORT_UDP || nice_address_ip_version(&nice->addr) != 4)
            continue;
        char address[NICE_ADDRESS_STRING_LEN] = {};
        nice_address_to_string(&nice->addr, address);
        candidates.push_back({ nice->foundation, nice->priority, address,
            static_cast<uint16_t>(nice_address_get_port(&nice->addr)), FromNice(nice->type) });
    }
    g_slist_free_full(list, reinterpret_cast<GDestroyNotify>(nice_candidate_free));
    return candidates;
}

// The signal callbacks below receive the IceLink as the `link` given to g_signal_connect and
// nice_agent_attach_recv. They run only inside Iterate or RunPending, on the caller's thread.
void GatheringDone(NiceAgent *, guint, gpointer link) { static_cast<IceLink *>(link)->OnGatheringDone(); }

void StateChanged(NiceAgent *, guint, guint, guint state, gpointer link)
{
    static_cast<IceLink *>(link)->OnStateChanged(state);
}

void SelectedPair(NiceAgent *, guint, guint, NiceCandidate *, NiceCandidate *, gpointer link)
{
    static_cast<IceLink *>(link)->OnSelectedPair();
}

void Received(NiceAgent *, guint, guint, guint size, gchar *data, gpointer link)
{
    static_cast<IceLink *>(link)->OnDatagram(data, size);
}

void Closed(GObject *, GAsyncResult *, gpointer done) { *static_cast<bool *>(done) = true; }

} // namespace

// `done` is checked before each slice, and no slice exceeds kPollSliceMs. With 120 ms left, the
// loop polls for 50, 50, then 20.
template <typename Done> void IceLink::IterateUntil(uint64_t until, Done done)
{
    for (uint64_t now = MonotonicMs(); !done() && now < until; now = MonotonicMs())
        Iterate(static_cast<uint32_t>(std::min<uint64_t>(until - now, kPollSliceMs)));
}

// 16 poll entries to start, which Iterate grows on demand. The receive ring is allocated once, at
// kIceReceiveSlots slots.
IceLink::IceLink()
    : pollFds(16)
    , slots(std::make_unique<Slot[]>(kIceReceiveSlots))
{
}

// Close clears both pointers, so a link that was already closed is not closed twice.
IceLink::~IceLink() { Close(); }

// Returns false for the bool steps. The ConnectProgress steps call it and then return Failed
// themselves.
bool IceLink::Fail(ConnectFailure kind, std::string text, std::string &error)
{
    failure = kind;
    error = std::move(text);
    return false;
}

bool IceLink::Start(bool controlling, const IceServers &servers, std::string &error)
{
    // A second Start is refused while an agent exists, even one left by an earlier Start that
    // failed partway.
    if (agent)
        return Fail(ConnectFailure::Local, "ICE was already started", error);
    RouteGlibLogs();
    // Names are resolved and local addresses checked before any context or agent exists, so those
    // failures leave nothing to close.
    std::string stunAddress, turnAddress, localAddress;
    if (!servers.stunHost.empty() && !ResolveIpv4(servers.stunHost, stunAddress))
        return Fail(ConnectFailure::Network, "cannot resolve the STUN server '" + servers.stunHost + "'", error);
    if (!servers.turnHost.empty() && !ResolveIpv4(servers.turnHost, turnAddress))
        return Fail(ConnectFailure::Network, "cannot resolve the TURN relay '" + servers.turnHost + "'", error);
    // Only IPv4 addresses are offered (the descriptions carry no other): left to itself, the agent
    // would also gather on IPv6 interfaces and wait there for a relay it cannot reach. A machine
    // with no network but loopback still meets another game on itself.
    std::vector<std::string> addresses
        = onlyLocalAddress.empty() ? LocalIpv4Addresses() : std::vector<std::string> { onlyLocalAddress };
    // With no IPv4 address found, loopback alone is offered.
    if (addresses.empty())
        addresses.push_back("127.0.0.1");
    std::vector<NiceAddress> locals(addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i) {
        nice_address_init(&locals[i]);
        // Each address must parse and be IPv4. One bad `onlyLocalAddress` fails the whole Start.
        if (!nice_address_set_from_string(&locals[i], addresses[i].c_str()) || nice_address_ip_version(&locals[i]) != 4)
            return Fail(ConnectFailure::Local, "'" + addresses[i] + "' is not an IPv4 address of this machine", error);
    }

    context = g_main_context_new();
    agent = nice_agent_new_full(context, NICE_COMPATIBILITY_RFC5245, NICE_AGENT_OPTION_REGULAR_NOMINATION);
    if (!agent)
        return Fail(ConnectFailure::Local, "the ICE library could not start", error);
    // The controlling side is the one that nominates the pair. TCP candidates and UPnP are turned
    // off, so gathering yields UDP only.
    g_object_set(agent, "controlling-mode", controlling ? TRUE : FALSE, "ice-udp", TRUE, "ice-tcp", FALSE, "upnp",
        FALSE, nullptr);
    if (!stunAddress.empty())
        g_object_set(
            agent, "stun-server", stunAddress.c_str(), "stun-server-port", guint { servers.stunPort }, nullptr);
    // The handlers are connected before gathering starts, so that its completion and state changes
    // reach this link.
    g_signal_connect(agent, "candidate-gathering-done", G_CALLBACK(GatheringDone), this);
    g_signal_connect(agent, "component-state-changed", G_CALLBACK(StateChanged), this);
    g_signal_connect(agent, "new-selected-pair-full", G_CALLBACK(SelectedPair), this);

    // One component per stream; an id of 0 means libnice made none.
    streamId = nice_agent_add_stream(agent, 1);
    if (streamId == 0)
        return Fail(ConnectFailure::Local, "the ICE library could not make a stream", error);
    if (!turnAddress.empty()) {
        turnGiven = true;
        turnWhere = servers.turnHost + ":" + std::to_string(servers.turnPort);
        // The relay is given before gathering starts, because gathering is what asks it for the
        // relayed candidate.
        if (!nice_agent_set_relay_info(agent, streamId, kComponent, turnAddress.c_str(), servers.turnPort,
                servers.turnUser.c_str(), servers.turnPassword.c_str(), NICE_RELAY_TYPE_TURN_UDP))
            return Fail(ConnectFailure::Local, "the TURN relay at " + turnWhere + " was not accepted", error);
    }
    for (NiceAddress &local : locals)
        nice_agent_add_local_address(agent, &local);
    // Incoming datagrams are dispatched on `context` to Received, and from there to OnDatagram's
    // queue.
    nice_agent_attach_recv(agent, streamId, kComponent, context, Received, this);
    if (!nice_agent_gather_candidates(agent, streamId))
        return Fail(ConnectFailure::Local, "cannot open a UDP socket for ICE", error);
    return true;
}

ConnectProgress IceLink::AwaitGathering(uint32_t ms, std::string &error)
{
    if (!agent) {
        Fail(ConnectFailure::Local, "ICE was not started", error);
        return ConnectProgress::Failed;
    }
    IterateUntil(MonotonicMs() + ms, [this] { return gatheringDone; });
    // When the time runs out, including a call with ms 0, sources that are already ready are still
    // run without blocking.
    if (!gatheringDone)
        RunPending();
    return gatheringDone ? ConnectProgress::Done : ConnectProgress::Waiting;
}

IceDescription IceLink::LocalDescription() const
{
    IceDescription description;
    // Before gathering ends, the description is empty.
    if (!agent || !gatheringDone)
        return description;
    gchar *ufrag = nullptr, *password = nullptr;
    if (nice_agent_get_local_credentials(agent, streamId, &ufrag, &password)) {
        description.ufrag = ufrag;
        description.password = password;
    }
    g_free(ufrag);
    g_free(password);
    std::vector<IceCandidate> candidates = LocalCandidates(agent, streamId);
    // Highest priority first, so the cap of kMaxIceCandidates keeps the best. stable_sort keeps
    // libnice's order among equal priorities.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const IceCandidate &a, const IceCandidate &b) { return a.priority > b.priority; });
    // Only what the other side's reader takes is offered.
    std::string unused;
    // A candidate that the other side's reader would refuse is left out rather than failing the
    // description. An address in 0/8, or in 224 and above, is one example.
    for (const IceCandidate &candidate : candidates)
        if (description.candidates.size() < kMaxIceCandidates && CheckIceCandidate(candidate, unused))
            description.candidates.push_back(candidate);
    return description;
}

bool IceLink::SetRemoteDescription(const IceDescription &remote, std::string &error)
{
    // The remote description is accepted only after this side has gathered, and only once.
    if (!agent || !gatheringDone)
        return Fail(ConnectFailure::Local, "the other side's ICE description came before this side's own", error);
    if (remoteSet)
        return Fail(ConnectFailure::Local, "the other side's ICE description was already given", error);
    // The reason CheckIceDescription wrote is kept as the message; only the failure kind is set
    // here.
    if (!CheckIceDescription(remote, error))
        return Fail(ConnectFailure::Refused, error, error);
    if (!nice_agent_set_remote_credentials(agent, streamId, remote.ufrag.c_str(), remote.password.c_str()))
        return Fail(ConnectFailure::Refused, "the ICE library refused the other side's credentials", error);
    GSList *list = nullptr;
    for (const IceCandidate &candidate : remote.candidates) {
        NiceCandidate *nice = nice_candidate_new(ToNice(candidate.type));
        nice->transport = NICE_CANDIDATE_TRANSPORT_UDP;
        nice->stream_id = streamId;
        nice->component_id = kComponent;
        nice->priority = candidate.priority;
        std::snprintf(nice->foundation, sizeof nice->foundation, "%s", candidate.foundation.c_str());
        nice_address_set_from_string(&nice->addr, candidate.address.c_str());
        nice_address_set_port(&nice->addr, candidate.port);
        // Prepending and then reversing keeps the description's order at constant cost per
        // candidate.
        list = g_slist_prepend(list, nice);
    }
    list = g_slist_reverse(list);
    // An empty list is not passed to libnice: `added` stays 0 and only the credentials are set.
    const int added = list ? nice_agent_set_remote_candidates(agent, streamId, kComponent, list) : 0;
    // The list and its candidates are freed here whatever the call returned.
    g_slist_free_full(list, reinterpret_cast<GDestroyNotify>(nice_candidate_free));
    if (added < 0)
        return Fail(ConnectFailure::Refused, "the ICE library refused the other side's candidates", error);
    remoteSet = true;
    return true;
}

ConnectProgress IceLink::AwaitConnection(uint32_t waitMs, uint32_t ms, std::string &error)
{
    if (!remoteSet) {
        Fail(ConnectFailure::Local, "the other side's ICE description was not given", error);
        return ConnectProgress::Failed;
    }
    // The deadline is fixed on the first call, and later `waitMs` values are ignored. Started at
    // 10000 with 30000, a call at 39990 with ms 100 iterates for only 10 ms.
    if (!connectStarted) {
        connectStarted = true;
        connectDeadline = MonotonicMs() + waitMs;
    }
    const uint64_t until = std::min(MonotonicMs() + ms, connectDeadline);
    // Even a step given no time looks at what has arrived.
    RunPending();
    IterateUntil(until, [this] { return ready || agentFailed; });
    if (ready)
        return ConnectProgress::Done;
    // Ends the wait when libnice reports the component failed or the deadline passes. The message
    // comes from NoPathReason.
    if (agentFailed || MonotonicMs() >= connectDeadline) {
        Fail(ConnectFailure::Network, NoPathReason(), error);
        return ConnectProgress::Failed;
    }
    return ConnectProgress::Waiting;
}

std::string IceLink::NoPathReason() const
{
    if (!turnGiven)
        return "no path was found between the two machines, and no relay is configured";
    // No relayed candidate among this side's own means the relay never granted an address.
    const std::vector<IceCandidate> candidates = LocalCandidates(agent, streamId);
    const bool relayed = std::any_of(candidates.begin(), candidates.end(),
        [](const IceCandidate &candidate) { return candidate.type == IceCandidateType::Relayed; });
    if (!relayed)
        return "the relay at " + turnWhere + " gave this machine no address: wrong credentials, or it is unreachable";
    return "no path was found between the two machines, even through the relay";
}

std::string IceLink::PathText() const
{
    switch (Path()) {
    case IcePath::Direct:
        return "direct";
    case IcePath::Relayed:
        return "relayed";
    default:
        return "not connected";
    }
}

void IceLink::OnGatheringDone() { gatheringDone = true; }

void IceLink::OnStateChanged(unsigned state)
{
    // The path is read again on reaching READY, so Path() reflects the pair in use even if no pair
    // signal came.
    if (state == NICE_COMPONENT_STATE_READY) {
        ready = true;
        OnSelectedPair();
    } else if (state == NICE_COMPONENT_STATE_FAILED) {
        // FAILED clears `ready`, which makes SendDatagram drop everything from then on.
        ready = false;
        agentFailed = true;
    }
}

void IceLink::OnSelectedPair()
{
    NiceCandidate *local = nullptr, *remote = nullptr;
    if (!nice_agent_get_selected_pair(agent, streamId, kComponent, &local, &remote))
        return;
    // A pair counts as relayed when either of its ends is a relayed candidate.
    const bool relayed = local->type == NICE_CANDIDATE_TYPE_RELAYED || remote->type == NICE_CANDIDATE_TYPE_RELAYED;
    path = relayed ? IcePath::Relayed : IcePath::Direct;
}

void IceLink::OnDatagram(const char *data, unsigned size)
{
    // Oversized datagrams are dropped rather than cut.
    if (size > kMaxIceDatagram)
        return;
    // When the ring is full, the oldest datagram is dropped to make room. With 4 slots, head 2 and
    // count 4, head becomes 3 and count 3, and the new datagram goes to slot (3+3)%4 = 2.
    if (count == kIceReceiveSlots) {
        head = (head + 1) % kIceReceiveSlots;
        --count;
    }
    Slot &slot = slots[(head + count) % kIceReceiveSlots];
    slot.size = static_cast<uint16_t>(size);
    std::memcpy(slot.bytes.data(), data, size);
    ++count;
}

void IceLink::SendDatagram(const uint8_t *data, size_t size)
{
    // Before READY, after FAILED, or when too large, a datagram is silently not sent.
    if (!ready || size > kMaxIceDatagram)
        return;
    nice_agent_send(agent, streamId, kComponent, static_cast<guint>(size), reinterpret_cast<const gchar *>(data));
}

bool IceLink::ReceiveDatagram(uint8_t *buffer, size_t capacity, size_t &size)
{
    // An empty queue first runs what is already pending, without blocking, so a caller that never
    // waits still receives.
    if (count == 0)
        RunPending();
    if (count == 0)
        return false;
    const Slot &slot = slots[head];
    // `size` is the datagram's full length, but at most `capacity` bytes are copied. A size above
    // capacity therefore means the copy was cut short.
    size = slot.size;
    std::memcpy(buffer, slot.bytes.data(), std::min<size_t>(size, capacity));
    head = (head + 1) % kIceReceiveSlots;
    --count;
    return true;
}

void IceLink::WaitDatagram(uint32_t ms)
{
    if (!context)
        return;
    // What already arrived joins the queue even when it holds some, so that a caller that waits
    // before it takes keeps the agent's sockets drained.
    RunPending();
    IterateUntil(MonotonicMs() + ms, [this] { return count != 0; });
}

void IceLink::Iterate(uint32_t ms)
{
    // When another thread holds the context, this returns at once without waiting.
    if (!context || !g_main_context_acquire(context))
        return;
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    gint timeout = 0;
    gint fds = 0;
    // The agent's sockets and timers; the list grows only when the agent opens more sockets.
    while ((fds = g_main_context_query(context, priority, &timeout, pollFds.data(), static_cast<gint>(pollFds.size())))
        > static_cast<gint>(pollFds.size()))
        pollFds.resize(static_cast<size_t>(fds));
    // A negative timeout means no timer is pending. Either way, the poll never blocks for more
    // than `ms`.
    if (timeout < 0 || static_cast<uint32_t>(timeout) > ms)
        timeout = static_cast<gint>(ms);
    g_poll(pollFds.data(), static_cast<guint>(fds), timeout);
    g_main_context_check(context, priority, pollFds.data(), fds);
    g_main_context_dispatch(context);
    g_main_context_release(context);
}

void IceLink::RunPending()
{
    if (!context)
        return;
    // Non-blocking passes stop at the first one that dispatches nothing, or after kPendingRunsMax.
    for (int i = 0; i < kPendingRunsMax && g_main_context_iteration(context, FALSE); ++i) { }
}

void IceLink::Close()
{
    // Outlives the context, in case the answer comes only while the last sources run.
    bool closed = false;
    if (agent) {
        // The relay's allocation is given back; libnice answers on the thread's default context.
        g_main_context_push_thread_default(context);
        nice_agent_close_async(agent, Closed, &closed);
        IterateUntil(MonotonicMs() + kCloseWaitMs, [&closed] { return closed; });
        g_main_context_pop_thread_default(context);
        // Handlers are disconnected before the last reference goes, so no signal reaches this link
        // while it is torn down.
        g_signal_handlers_disconnect_by_data(agent, this);
        g_object_unref(agent);
        agent = nullptr;
    }
    if (context) {
        // Sources still queued on the context run once more before it is released.
        RunPending();
        g_main_context_unref(context);
        context = nullptr;
    }
}

} // namespace tarn
