// watch-messages.mjs -- the messages a lobby match is watched through, as the page reads them: what a
// listing shows of a match, and the signature check every message passes before the game sees it.
// The game reads every field again itself; the page reads enough to list, to follow and to refuse
// what is not from the match's players. Layouts: net/watch/watch_wire.h.

export const kKeyBytes = 32;
export const kSignatureBytes = 64;
const kMagicBytes = 4;
const kIdBytes = 8;
const kPrefixBytes = kMagicBytes + kIdBytes;
const kBatchFramesMax = 600;
const kEndTextMax = 200;
export const kFramesMax = 4 * 3600 * 30;
// No message the game sends is longer: a full batch with the longest end text.
export const kMessageMax = kPrefixBytes + 4 + 2 + 1 + 2 * kBatchFramesMax + 1 + kEndTextMax + kSignatureBytes;
export const kFramesPerSecond = 30;

const kMagics = { TWH1: 'head', TWS1: 'seen', TWB1: 'batch' };
// The part of a match's subject each kind is published under.
export const kSubjectPartOf = { head: 'head', seen: 'seen', batch: 'inputs' };

const ascii = (bytes) => String.fromCharCode(...bytes);
const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
const printable = (bytes) => bytes.every((b) => b >= 0x20 && b <= 0x7e);

// Thrown for a message that is not what it says; its message is one line for the viewer.
export class WatchRefusal extends Error {}

// 'head', 'seen' or 'batch' by the message's magic; null for anything else.
export function messageKind(bytes) {
    return bytes.length >= kMagicBytes ? kMagics[ascii(bytes.subarray(0, kMagicBytes))] ?? null : null;
}

// Reads fields in order from a message's body (between the id and the signature).
function bodyReader(bytes, kind, what) {
    if (bytes.length > kMessageMax) throw new WatchRefusal(`a ${what} longer than any the game sends`);
    if (bytes.length < kPrefixBytes + kSignatureBytes || messageKind(bytes) !== kind) throw new WatchRefusal(`not a ${what}`);
    const end = bytes.length - kSignatureBytes;
    const view = new DataView(bytes.buffer, bytes.byteOffset, end);
    let at = kPrefixBytes;
    const need = (n) => {
        if (at + n > end) throw new WatchRefusal(`a ${what} cut short`);
        const from = at;
        at += n;
        return from;
    };
    return {
        id: hex(bytes.subarray(kMagicBytes, kPrefixBytes)),
        u8: () => view.getUint8(need(1)),
        u16: () => view.getUint16(need(2), true),
        u32: () => view.getUint32(need(4), true),
        u64: () => view.getBigUint64(need(8), true),
        bytes: (n) => bytes.subarray(need(n), at),
        finish() {
            if (at !== end) throw new WatchRefusal(`a ${what} with bytes after its end`);
        },
    };
}

// The head: the match's id (16 hex digits), the game's version, the rounds (0 for the classic
// match), the frame the fight starts at, when the host started it, and the key that signs it all.
export function readHead(bytes) {
    const r = bodyReader(bytes, 'head', 'match head');
    const version = r.bytes(r.u8());
    r.u64(); // the data's checksum: the game compares it with its own
    const startFrame = r.u32();
    const rounds = r.u8();
    const startedUnixMs = Number(r.u64());
    const key = r.bytes(kKeyBytes);
    r.finish();
    if (version.length === 0 || !printable(version)) throw new WatchRefusal('a match head whose version is not a version');
    if (rounds !== 0 && (rounds % 2 === 0 || rounds > 9)) throw new WatchRefusal(`a match head with ${rounds} rounds`);
    return { id: r.id, version: ascii(version), startFrame, rounds, startedUnixMs, key };
}

// The joiner's record of the match's key.
export function readSeen(bytes) {
    const r = bodyReader(bytes, 'seen', "player's record of the match");
    const key = r.bytes(kKeyBytes);
    r.finish();
    return { id: r.id, key };
}

// A batch: its frames [firstFrame, firstFrame + count), and whether the match ended with it and how.
export function readBatch(bytes) {
    const r = bodyReader(bytes, 'batch', 'batch of frames');
    const firstFrame = r.u32();
    const count = r.u16();
    const flags = r.u8();
    if (count > kBatchFramesMax) throw new WatchRefusal(`a batch of ${count} frames, more than any the game sends`);
    r.bytes(2 * count);
    const last = (flags & 1) !== 0;
    const endText = last ? ascii(r.bytes(r.u8())) : '';
    r.finish();
    if (flags & ~1) throw new WatchRefusal('a batch of frames with flags the game does not know');
    if (firstFrame + count > kFramesMax) throw new WatchRefusal(`a batch of frames past any match's end (frame ${firstFrame})`);
    return { id: r.id, firstFrame, count, last, endText };
}

// The match's key as WebCrypto holds it, for checking.
export function importKey(key) {
    return crypto.subtle.importKey('raw', key, { name: 'Ed25519' }, false, ['verify']);
}

// True when the message's last 64 bytes are `key`'s signature of the bytes before them.
export async function signatureChecks(key, bytes) {
    if (bytes.length < kSignatureBytes) return false;
    const signed = bytes.length - kSignatureBytes;
    return crypto.subtle.verify({ name: 'Ed25519' }, key, bytes.subarray(signed), bytes.subarray(0, signed));
}
