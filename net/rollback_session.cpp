// rollback_session.cpp -- prediction, rollback and replay, waiting, and desync detection
#include "net/rollback_session.h"

#include <algorithm>

namespace tarn {

namespace {
// Remote inputs are taken for frames up to this far past the local frame; anything later cannot
// come from a peer that waits as it should.
constexpr uint32_t kWindow = 64;
// The side ahead waits at most one frame in this many, so the two drift together gently.
constexpr uint32_t kSyncWaitSpacing = 10;
} // namespace

RollbackSession::RollbackSession(const SessionConfig &config, Transport &transport, FrameRules &rules)
    : config(config)
    , transport(transport)
    , rules(rules)
{
    this->config.inputDelay = std::min<uint32_t>(config.inputDelay, 4);
    // The first frames of the delay have no local input: nothing is held.
    localKnown = this->config.inputDelay;
}

uint8_t RollbackSession::RemoteInput(uint32_t frame) const
{
    if (frame < remoteKnown)
        return remoteInputs[frame % kRing];
    // The prediction: the remote fighter keeps doing what it last did.
    return remoteKnown == 0 ? 0 : remoteInputs[(remoteKnown - 1) % kRing];
}

SessionEvent RollbackSession::Frame(uint8_t localButtons, uint64_t nowMs)
{
    if (!clockStarted) {
        clockStarted = true;
        lastPacketMs = nowMs;
    }
    ReceivePackets(nowMs);
    if (!CompareChecksums())
        return SessionEvent::Desync;
    // A connection the other side closed after its knock-out may leave this side a few frames
    // behind with their inputs in hand: those frames are played to the same end before the other
    // side counts as gone.
    if (peerQuit || (transport.Closed() && endFrame == kNoFrame && remoteKnown <= now))
        return SessionEvent::PeerLeft;
    if (nowMs - lastPacketMs >= config.timeoutMs)
        return SessionEvent::TimedOut;
    RollBack();
    ConfirmFrames();
    if (!CompareChecksums())
        return SessionEvent::Desync;

    SessionEvent event = SessionEvent::Waited;
    const int32_t localAdvantage = static_cast<int32_t>(now) - static_cast<int32_t>(remoteFrame);
    if (endFrame != kNoFrame) {
        // The end stands once the remote input of its frame is known; until then it is a
        // prediction like any other frame.
        if (remoteKnown > endFrame) {
            SendInputs();
            return SessionEvent::Ended;
        }
        ++stats.framesWaited;
    } else if (now - std::min(now, remoteKnown) >= kMaxRollback) {
        ++stats.framesWaited;
    } else if (localAdvantage - remoteAdvantage >= 2 && framesSinceSyncWait >= kSyncWaitSpacing) {
        // Both advantages are seen through the same delay, so half their difference is how far
        // this side runs ahead: at a frame or more, it gives the other side a frame.
        ++stats.framesWaited;
        ++stats.syncWaits;
        framesSinceSyncWait = 0;
    } else {
        localInputs[(now + config.inputDelay) % kRing] = localButtons;
        localKnown = now + config.inputDelay + 1;
        ++framesSinceSyncWait;
        Simulate(now, true);
        ++stats.framesAdvanced;
        event = SessionEvent::Advanced;
        ConfirmFrames();
    }
    SendInputs();
    return event;
}

// Plays `frame` from `state` and keeps the state before it. A frame before the agreed start reads
// no keys, as the intro does. False when the match ended in it; `now` then stops after it.
bool RollbackSession::Simulate(uint32_t frame, bool shown)
{
    states[frame % kRing] = state;
    const bool enabled = frame >= config.startFrame;
    uint8_t buttons[2] = {};
    const int local = config.localFighter, remote = 1 - local;
    buttons[local] = localInputs[frame % kRing];
    buttons[remote] = usedRemote[frame % kRing] = RemoteInput(frame);
    state.fight.inputEnabled = enabled ? 1 : 0;
    if (!enabled)
        buttons[0] = buttons[1] = 0;
    now = frame + 1;
    if (rules.Step(state, buttons, shown)) {
        endFrame = frame;
        return false;
    }
    return true;
}

// Back to the state before the earliest wrong prediction and forward again to where the game was,
// drawing and sounding nothing: what was shown and heard stays as it was.
void RollbackSession::RollBack()
{
    if (firstWrong == kNoFrame)
        return;
    const uint32_t from = firstWrong, to = now;
    firstWrong = kNoFrame;
    if (from >= to)
        return;
    ++stats.rollbacks;
    stats.longestRollback = std::max(stats.longestRollback, to - from);
    state = states[from % kRing];
    endFrame = kNoFrame;
    for (uint32_t frame = from; frame < to; ++frame) {
        ++stats.framesReplayed;
        if (!Simulate(frame, false))
            break;
    }
}

// Reports every frame whose inputs are now final, and takes the checksum of each confirmed state
// on the interval.
void RollbackSession::ConfirmFrames()
{
    uint32_t upTo = std::min(remoteKnown, now);
    if (endFrame != kNoFrame)
        upTo = std::min(upTo, endFrame + 1);
    for (; confirmed < upTo; ++confirmed) {
        if (onConfirmed) {
            uint8_t buttons[2];
            buttons[config.localFighter] = localInputs[confirmed % kRing];
            buttons[1 - config.localFighter] = remoteInputs[confirmed % kRing];
            onConfirmed(confirmed, buttons);
        }
    }
    // The state before frame k is final once every frame below k is.
    const uint32_t stateUpTo = std::min(remoteKnown, now);
    for (uint32_t k = lastOwnChecksumFrame + kChecksumInterval; k <= stateUpTo; k += kChecksumInterval) {
        const MatchState &at = k == now ? state : states[k % kRing];
        ownChecksums[(k / kChecksumInterval) % kChecksumsKept] = { k, MatchStateChecksum(at) };
        lastOwnChecksumFrame = k;
    }
}

bool RollbackSession::CompareChecksums()
{
    if (desyncFrame != 0)
        return false;
    for (const Checksum &theirs : peerChecksums) {
        if (theirs.frame == 0)
            continue;
        const Checksum &ours = ownChecksums[(theirs.frame / kChecksumInterval) % kChecksumsKept];
        if (ours.frame == theirs.frame && ours.value != theirs.value) {
            desyncFrame = theirs.frame;
            localChecksum = ours.value;
            remoteChecksum = theirs.value;
            return false;
        }
    }
    return true;
}

void RollbackSession::NoteRemoteChecksum(uint32_t frame, uint64_t checksum)
{
    if (frame != 0)
        peerChecksums[(frame / kChecksumInterval) % kChecksumsKept] = { frame, checksum };
}

void RollbackSession::ReceivePackets(uint64_t nowMs)
{
    size_t size = 0;
    Packet packet;
    while (transport.Receive(buffer, sizeof buffer, size)) {
        ++stats.packetsReceived;
        if (size > sizeof buffer) {
            ++stats.oversized;
            continue;
        }
        if (!DecodePacket(buffer, size, packet)) {
            ++stats.malformed;
            continue;
        }
        if (packet.type == PacketType::Quit) {
            peerQuit = true;
        } else if (packet.type == PacketType::Inputs) {
            const InputsMessage &m = packet.inputs;
            // A genuine peer starts where this side's inputs stopped being acknowledged, never past
            // what it has been sent, and never far from this side's frame.
            const bool inWindow = m.first <= remoteKnown && m.first + m.count <= now + kWindow && m.ack <= localKnown
                && m.frame <= now + kWindow;
            if (!inWindow) {
                ++stats.outOfWindow;
                continue;
            }
            TakeInputs(m);
        } else {
            ++stats.malformed; // a second handshake is not part of a match
            continue;
        }
        lastPacketMs = nowMs;
    }
}

void RollbackSession::TakeInputs(const InputsMessage &m)
{
    for (uint32_t frame = remoteKnown; frame < m.first + m.count; ++frame) {
        const uint8_t input = m.inputs[frame - m.first];
        remoteInputs[frame % kRing] = input;
        if (frame < now && usedRemote[frame % kRing] != input)
            firstWrong = std::min(firstWrong, frame);
    }
    remoteKnown = std::max(remoteKnown, m.first + m.count);
    peerAck = std::max(peerAck, m.ack);
    remoteFrame = std::max(remoteFrame, m.frame);
    remoteAdvantage = m.advantage;
    NoteRemoteChecksum(m.checksumFrame, m.checksum);
}

// Every local input the peer has not acknowledged, oldest first, so a lost packet costs nothing
// as long as a later one arrives.
void RollbackSession::SendInputs()
{
    InputsMessage m;
    m.frame = now;
    const int32_t advantage = static_cast<int32_t>(now) - static_cast<int32_t>(remoteFrame);
    m.advantage = static_cast<int8_t>(std::clamp(advantage, -100, 100));
    m.ack = remoteKnown;
    m.first = std::min(peerAck, localKnown == 0 ? 0 : localKnown - 1);
    const uint32_t count = std::min<uint32_t>(localKnown - m.first, kMaxInputsPerPacket);
    if (count == 0)
        return;
    m.count = static_cast<uint8_t>(count);
    for (uint32_t i = 0; i < count; ++i)
        m.inputs[i] = localInputs[(m.first + i) % kRing];
    const Checksum &last = ownChecksums[(lastOwnChecksumFrame / kChecksumInterval) % kChecksumsKept];
    if (lastOwnChecksumFrame != 0 && last.frame == lastOwnChecksumFrame) {
        m.checksumFrame = last.frame;
        m.checksum = last.value;
    }
    uint8_t bytes[kMaxPacketBytes];
    transport.Send(bytes, EncodeInputs(m, bytes), false);
}

bool RollbackSession::Linger()
{
    ReceivePackets(lastPacketMs);
    SendInputs();
    return transport.Closed() || peerQuit || (endFrame != kNoFrame && peerAck > endFrame);
}

void RollbackSession::SendQuit()
{
    uint8_t bytes[1];
    transport.Send(bytes, EncodeQuit(bytes), true);
}

} // namespace tarn
