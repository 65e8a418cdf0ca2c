// watch-lobby.mjs -- the lobby for the watching tests: the project's lobby server on loopback on ports
// of these tests' own, and matches published from node the way the game publishes them (signed
// with an Ed25519 key of the test's), whole or with a message forged.
import { execFileSync } from 'node:child_process';
import { generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { connect } from '@nats-io/transport-node';
import { jetstream } from '@nats-io/jetstream';
import { root } from './harness.mjs';

// NATS 4340, its WebSocket listener 4341, TURN 3560 (and its relay ports up to 3600): none of the
// other tests' ports.
export const ports = { nats: 4340, ws: 4341, turn: 3560 };
export const natsUrl = `nats://127.0.0.1:${ports.nats}`;
export const wsUrl = `ws://127.0.0.1:${ports.ws}`;

// Starts the servers (restart: whatever a killed run left in the same folder goes first); stop()
// ends them and removes the folder.
export function startLobby() {
    const dir = path.join(tmpdir(), 'tarn-web-watch-lobby');
    const script = path.join(root, 'scripts/lobby-server.sh');
    const where = ['--dir', dir, '--nats-port', String(ports.nats), '--ws-port', String(ports.ws), '--turn-port', String(ports.turn)];
    execFileSync(script, ['restart', ...where], { stdio: ['ignore', 'ignore', 'inherit'] });
    return { stop: () => execFileSync(script, ['stop', ...where], { stdio: 'inherit' }) };
}

// What a viewer compares with its own before it plays a match: the game's version, and the 64-bit
// FNV-1a of the data folder the build made (net/data_checksum.h: each game file and picture by
// name, then its length and bytes, in name order), so that the tests' matches are ones the game
// would play.
function gameIdentity() {
    const version = /^project\(tarnholme VERSION ([0-9.]+)/m.exec(readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8'))[1];
    const dataDir = path.join(root, 'build/release/data');
    const names = ['GRUNDA.SPR', 'GRUNDA.PAL', 'GRUNDAB.SPR', 'GRUNDAB.PAL', 'TEMA1.XM', 'SFX.DAT'];
    names.push(...readdirSync(dataDir).filter((name) => /.\.(gif|pcx)$/i.test(name)));
    let hash = 0xcbf29ce484222325n;
    const fold = (bytes) => {
        for (const byte of bytes) hash = ((hash ^ BigInt(byte)) * 0x100000001b3n) & 0xffffffffffffffffn;
    };
    for (const name of names.sort()) {
        fold(Buffer.from(name, 'latin1'));
        const file = path.join(dataDir, name);
        if (!existsSync(file)) continue;
        const bytes = readFileSync(file);
        fold(u32(bytes.length));
        fold(bytes);
    }
    return { version, dataChecksum: hash };
}

const u16 = (v) => [v & 255, v >> 8];
const u32 = (v) => [v & 255, (v >>> 8) & 255, (v >>> 16) & 255, v >>> 24];
const u64 = (v) => u32(v % 2 ** 32).concat(u32(Math.floor(v / 2 ** 32)));
const text = (s) => [...Buffer.from(s, 'latin1')];

// A match's messages as the game writes them (net/watch/watch_wire.h), unsigned.
function headBody(id, key, { rounds = 3, startFrame = 0, version = gameIdentity().version } = {}) {
    const { dataChecksum } = gameIdentity();
    const checksum = [...Array(8)].map((_, i) => Number((dataChecksum >> BigInt(8 * i)) & 255n));
    return [...text('TWH1'), ...id, version.length, ...text(version), ...checksum, ...u32(startFrame), rounds, ...u64(1765680000000), ...key];
}
function seenBody(id, key) {
    return [...text('TWS1'), ...id, ...key];
}
function batchBody(id, firstFrame, buttons, endText = null) {
    const count = buttons.length / 2;
    const end = endText === null ? [] : [endText.length, ...text(endText)];
    return [...text('TWB1'), ...id, ...u32(firstFrame), ...u16(count), endText === null ? 0 : 1, ...buttons, ...end];
}

// An Ed25519 key pair: the raw 32-byte public key, and what signs.
function keyPair() {
    const { publicKey, privateKey } = generateKeyPairSync('ed25519');
    const raw = Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url');
    return { key: [...raw], signed: (body) => new Uint8Array([...body, ...sign(null, Buffer.from(body), privateKey)]) };
}

// A match of room `publicPart` as it is published under its subjects: the head, the joiner's record and
// `frames` frames in batches of 30, the last one marking the end. `forgeBatch` (an index) signs
// that batch with a stranger's key instead, `tamperBatch` changes one of its buttons after signing,
// `forgeHead` has the stranger sign the head, `forgeSeen` the joiner's record of the stranger's key;
// `version` is the game's version the head names (this build's by default).
// Returns the match's id in hex and its messages, [subject, bytes], in the order published.
export function makeMatch(publicPart, { frames = 90, forgeBatch = -1, tamperBatch = -1, forgeHead = false, forgeSeen = false, rounds = 3, version } = {}) {
    const id = [...randomBytes(8)];
    const idHex = Buffer.from(id).toString('hex');
    const players = keyPair();
    const stranger = keyPair();
    const subject = (part) => `tarn.watch.${publicPart}.${idHex}.${part}`;
    const messages = [
        [subject('head'), (forgeHead ? stranger : players).signed(headBody(id, players.key, { rounds, version }))],
        [subject('seen'), forgeSeen ? stranger.signed(seenBody(id, stranger.key)) : players.signed(seenBody(id, players.key))],
    ];
    for (let first = 0, index = 0; first < frames; first += 30, ++index) {
        const count = Math.min(30, frames - first);
        // Fighter 1 walks right and fighter 2 left, with an attack now and then.
        const buttons = [];
        for (let f = first; f < first + count; ++f) buttons.push(f % 20 === 0 ? 4 | 16 : 4, f % 25 === 0 ? 2 | 32 : 2);
        const body = batchBody(id, first, buttons, first + count >= frames ? 'the test ended it' : null);
        const message = (index === forgeBatch ? stranger : players).signed(body);
        if (index === tamperBatch) message[message.length - 64 - 1] ^= 1;
        messages.push([subject('inputs'), message]);
    }
    return { id: idHex, messages };
}

// Publishes [subject, bytes] messages in order, each stored by the lobby before the next.
export async function publish(messages) {
    const connection = await connect({ servers: natsUrl });
    try {
        const js = jetstream(connection);
        for (const [to, data] of messages) await js.publish(to, data);
    } finally {
        await connection.close();
    }
}

export async function publishMatch(publicPart, options = {}) {
    const match = makeMatch(publicPart, options);
    await publish(match.messages);
    return match;
}
