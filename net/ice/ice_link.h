// ice_link.h -- a datagram path to the other machine found by ICE (libnice): this machine's own
// addresses, the one a STUN server sees, or an address lent by a TURN relay, whichever pair of the
// two sides' candidates gets through
#pragma once

#include "net/connect_progress.h"
#include "net/datagram_pipe.h"
#include "net/ice/ice_description.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _NiceAgent NiceAgent;
typedef struct _GMainContext GMainContext;
typedef struct _GPollFD GPollFD;

namespace tarn {

// Where the servers that help find a path are; a host is an IPv4 address or a name, and an empty
// one means none.
struct IceServers {
    std::string stunHost;
    uint16_t stunPort = 0;
    std::string turnHost;
    uint16_t turnPort = 0;
    std::string turnUser, turnPassword;
};

enum class IcePath : uint8_t { Unknown, Direct, Relayed };

// The largest datagram carried; a longer one that arrives is dropped.
inline constexpr size_t kMaxIceDatagram = 1500;
// Datagrams that arrived and were not yet taken; beyond that the oldest are dropped.
inline constexpr size_t kIceReceiveSlots = 256;

class IceLink final : public DatagramPipe {
public:
    IceLink();
    ~IceLink() override;
    IceLink(const IceLink &) = delete;
    IceLink &operator=(const IceLink &) = delete;

    // A path is found in steps, so that a screen can show the wait and let the player give up:
    // Start, then AwaitGathering until Done, then LocalDescription goes to the other machine and
    // its description to SetRemoteDescription, then AwaitConnection until Done. Each step waits
    // at most the time it is given, and everything, libnice's own timers included, runs on the
    // caller's thread inside these calls and the pipe's. A step that fails sets the one-line
    // error and Failure().

    // Offers only `address` (IPv4) as this machine's own, where it would otherwise offer every
    // interface's IPv4 address; before Start.
    void UseOnlyLocalAddress(std::string address) { onlyLocalAddress = std::move(address); }
    // Begins gathering candidates. `controlling`: this side nominates the pair (exactly one of
    // the two sides does). False when the agent cannot be made or a server's name does not
    // resolve.
    bool Start(bool controlling, const IceServers &servers, std::string &error);
    // Done once every candidate is known (the STUN and TURN servers answered or gave up).
    ConnectProgress AwaitGathering(uint32_t ms, std::string &error);
    // This side's credentials and IPv4 UDP candidates, the highest priorities first, at most
    // kMaxIceCandidates of them; after gathering.
    IceDescription LocalDescription() const;
    // Hands the other side's credentials and candidates to the agent, which starts its checks;
    // after gathering, once.
    bool SetRemoteDescription(const IceDescription &remote, std::string &error);
    // Done once a pair of candidates is selected and ready; Failed when the agent finds none,
    // or `waitMs` after the first call.
    ConnectProgress AwaitConnection(uint32_t waitMs, uint32_t ms, std::string &error);

    // Whether the selected pair goes through the relay (either end a relayed candidate); Unknown
    // until the path is ready.
    IcePath Path() const { return ready ? path : IcePath::Unknown; }
    // "direct", "relayed", or "not connected".
    std::string PathText() const;
    // Why the last step that failed did.
    ConnectFailure Failure() const { return failure; }

    // Dropped silently until the path is ready, and when longer than kMaxIceDatagram (the other
    // side would drop it).
    void SendDatagram(const uint8_t *data, size_t size) override;
    bool ReceiveDatagram(uint8_t *buffer, size_t capacity, size_t &size) override;
    // Also runs whatever the agent has due, so waiting with `ms` 0 moves what arrived into the
    // queue.
    void WaitDatagram(uint32_t ms) override;

    // Called by the agent on the caller's thread, from inside the steps above; public only for the
    // C callbacks.
    void OnGatheringDone();
    void OnStateChanged(unsigned state);
    void OnSelectedPair();
    void OnDatagram(const char *data, unsigned size);

private:
    struct Slot {
        uint16_t size = 0;
        std::array<uint8_t, kMaxIceDatagram> bytes {};
    };

    bool Fail(ConnectFailure kind, std::string text, std::string &error);
    // Runs what is due on the agent's context, waiting up to `ms` for something to be.
    void Iterate(uint32_t ms);
    // Iterates until `done()` says so or the monotonic clock reaches `until`, in polls of a
    // bounded length.
    template <typename Done> void IterateUntil(uint64_t until, Done done);
    // Runs everything already due, without waiting.
    void RunPending();
    std::string NoPathReason() const;
    void Close();

    GMainContext *context = nullptr;
    NiceAgent *agent = nullptr;
    unsigned streamId = 0;
    std::vector<GPollFD> pollFds;
    std::string onlyLocalAddress;
    // For the failure's line: the relay asked for, by name and port as given.
    bool turnGiven = false;
    std::string turnWhere;
    bool gatheringDone = false;
    bool remoteSet = false;
    bool ready = false;
    bool agentFailed = false;
    bool connectStarted = false;
    uint64_t connectDeadline = 0;
    IcePath path = IcePath::Unknown;
    ConnectFailure failure = ConnectFailure::None;
    // The received datagrams: a ring of fixed slots, made once, so nothing is allocated per datagram.
    std::unique_ptr<Slot[]> slots;
    size_t head = 0, count = 0;
};

} // namespace tarn
