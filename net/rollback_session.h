// rollback_session.h -- one online match: local inputs at once, the remote ones predicted and
// corrected by rolling back and replaying, kept in step with the other side
#pragma once

#include "game/fighter.h"
#include "game/round_rules.h"
#include "net/packet.h"
#include "net/transport.h"

#include <cstdint>
#include <functional>

namespace tarn {

// The rules of one frame for the session: the two fighters' buttons in, the match stepped (the
// fighters and, with rounds, where the rounds stand: all of it is saved and restored).
class FrameRules {
public:
    virtual ~FrameRules() = default;
    // Plays one frame on `match`. `shown` is false for a replayed frame, which must draw and sound
    // nothing. True when the match ends in this frame.
    virtual bool Step(MatchState &match, const uint8_t buttons[2], bool shown) = 0;
};

struct SessionConfig {
    int localFighter = 0; // 0 on the host, 1 on the joiner
    uint32_t inputDelay = 1; // frames between a local key press and its effect, 0 .. 4
    uint32_t startFrame = 0; // the fight's first frame with keys; agreed at the handshake
    uint32_t timeoutMs = 5000; // silence from the peer that ends the match
};

struct SessionStats {
    uint64_t framesAdvanced = 0; // frames played for the first time
    uint64_t framesWaited = 0; // frames the session held instead (too far ahead, or in step)
    uint64_t syncWaits = 0; // of those, the waits that keep the two sides within a frame
    uint64_t rollbacks = 0;
    uint64_t framesReplayed = 0;
    uint32_t longestRollback = 0;
    uint64_t packetsReceived = 0;
    uint64_t malformed = 0; // not one well-formed message
    uint64_t oversized = 0; // longer than any message
    uint64_t outOfWindow = 0; // well-formed but about frames or acks that cannot be true
};

enum class SessionEvent {
    Advanced, // a new frame was played and shown
    Waited, // no frame was played: hold the picture
    Ended, // the match is over on a frame both sides agree on
    PeerLeft, // the other player left (Escape, or the connection closed)
    TimedOut, // nothing from the other side for the timeout
    Desync, // the two sides' confirmed states differ
};

class RollbackSession {
public:
    static constexpr uint32_t kMaxRollback = 8;

    RollbackSession(const SessionConfig &config, Transport &transport, FrameRules &rules);

    // One shown frame: reads the peer's packets, rolls back and replays when a prediction was
    // wrong, then plays the next frame with `localButtons` (taking effect after the input delay)
    // unless it has to wait, and sends the local inputs. `nowMs` is a clock for the timeout only.
    SessionEvent Frame(uint8_t localButtons, uint64_t nowMs);
    // After the end: reads packets and repeats the last inputs; true once the peer holds every
    // local input up to the last frame (or has gone), so leaving takes nothing from it.
    bool Linger();
    // Tells the peer that this side leaves (reliable).
    void SendQuit();

    const GameState &State() const { return state.fight; }
    const MatchState &Match() const { return state; }
    // True when every input of the frames played so far is known: nothing shown is a prediction.
    bool Settled() const { return remoteKnown >= now; }
    uint32_t NextFrame() const { return now; }
    uint32_t EndFrame() const { return endFrame; }
    const SessionStats &Stats() const { return stats; }
    // The first frame whose checksums disagreed, and both checksums.
    uint32_t desyncFrame = 0;
    uint64_t localChecksum = 0, remoteChecksum = 0;

    // Called once for every frame whose two inputs are final, in order (for a recording).
    std::function<void(uint32_t frame, const uint8_t buttons[2])> onConfirmed;

private:
    static constexpr uint32_t kRing = 128; // frames of inputs and states kept
    static constexpr uint32_t kNoFrame = 0xffffffffu;
    static constexpr uint32_t kChecksumsKept = 8;

    void ReceivePackets(uint64_t nowMs);
    void TakeInputs(const InputsMessage &message);
    void NoteRemoteChecksum(uint32_t frame, uint64_t checksum);
    void RollBack();
    bool Simulate(uint32_t frame, bool shown);
    void ConfirmFrames();
    void SendInputs();
    bool CompareChecksums();
    uint8_t RemoteInput(uint32_t frame) const;

    SessionConfig config;
    Transport &transport;
    FrameRules &rules;
    MatchState state;
    uint32_t now = 0; // the next frame to play; `state` is the state before it
    uint32_t localKnown = 0; // local inputs of frames below this exist
    uint32_t remoteKnown = 0; // remote inputs of frames below this have arrived
    uint32_t peerAck = 0; // the peer holds local inputs of frames below this
    uint32_t firstWrong = kNoFrame; // the earliest frame played with a wrong prediction
    uint32_t endFrame = kNoFrame; // the frame the match ended on, as played so far
    uint32_t confirmed = 0; // frames below this have been reported as final
    uint32_t remoteFrame = 0;
    int32_t remoteAdvantage = 0;
    uint32_t framesSinceSyncWait = 0;
    bool peerQuit = false;
    uint64_t lastPacketMs = 0;
    bool clockStarted = false;
    uint8_t localInputs[kRing] = {};
    uint8_t remoteInputs[kRing] = {};
    uint8_t usedRemote[kRing] = {};
    MatchState states[kRing];
    struct Checksum {
        uint32_t frame = 0;
        uint64_t value = 0;
    };
    Checksum ownChecksums[kChecksumsKept];
    Checksum peerChecksums[kChecksumsKept];
    uint32_t lastOwnChecksumFrame = 0;
    SessionStats stats;
    uint8_t buffer[kMaxPacketBytes];
};

} // namespace tarn
