// lobby-watch.mjs -- the page's side of watching: it speaks to the lobby's NATS server through its
// WebSocket listener, lists the matches the lobby keeps, and follows one in stream order, believing
// only what the match's key signed, for the game to play.
import { wsconnect } from '@nats-io/nats-core';
import { DeliverPolicy, jetstream, jetstreamManager } from '@nats-io/jetstream';
import {
    WatchRefusal,
    importKey,
    kFramesPerSecond,
    kSubjectPartOf,
    messageKind,
    readBatch,
    readHead,
    readSeen,
    signatureChecks,
} from './watch-messages.mjs';

const kStream = 'tarn_watch';
// A lobby that does not answer within this is given up on, as the desktop game does.
const kLobbyWaitMs = 5000;
// The newest matches a listing shows, and the most heads it reads (anyone may publish on a head's
// subject; the stream keeps a few thousand matches of ordinary length), as the desktop's list does.
const kListMax = 50;
const kHeadsReadMax = 8192;

// Connects to the lobby at `url` (ws:// or wss://); rejects with one line when it cannot be reached.
export async function connectLobby(url) {
    try {
        const connection = await wsconnect({ servers: url, timeout: kLobbyWaitMs, reconnect: false, name: 'tarnholme page' });
        return {
            url,
            connection,
            js: jetstream(connection, { timeout: kLobbyWaitMs }),
            manager: await jetstreamManager(connection, { timeout: kLobbyWaitMs, checkAPI: false }),
            close: () => connection.close().catch(() => {}),
        };
    } catch (error) {
        throw new WatchRefusal(`the lobby at ${url} cannot be reached (${error.message})`);
    }
}

const lobbyTrouble = (lobby, error) =>
    error instanceof WatchRefusal ? error : new WatchRefusal(`the lobby at ${lobby.url} failed: ${error.message}`);

// The subjects of the stream under `filter`; none when the stream is not there yet.
async function subjectsUnder(lobby, filter) {
    try {
        const info = await lobby.manager.streams.info(kStream, { subjects_filter: filter });
        return Object.keys(info.state.subjects ?? {});
    } catch (error) {
        if (/stream not found/i.test(error.message)) return [];
        throw lobbyTrouble(lobby, error);
    }
}

// Reads the messages under `filter` in stream order with an ordered consumer, up to `limit` of
// them, handing each to `each`; there must be one at least, or it waits for it.
async function readAll(lobby, filter, limit, each) {
    const consumer = await lobby.js.consumers.get(kStream, { filter_subjects: filter, deliver_policy: DeliverPolicy.All });
    const messages = await consumer.consume({ max_messages: 64 });
    try {
        let read = 0;
        for await (const message of messages) {
            await each(message);
            if (++read === limit || message.info.pending === 0) break;
        }
    } finally {
        messages.stop();
    }
}

// The matches the lobby keeps, newest first (by the order the lobby took their heads in), each
// head's signature checked: { publicPart, id, head, key, frames, seconds, ended, endText, doubt }.
// `publicPart` limits it to one room. A match whose newest input message does not check has
// `doubt` set and no time.
export async function listMatches(lobby, publicPart = '*') {
    const filter = `tarn.watch.${publicPart}.*.head`;
    const subjects = await subjectsUnder(lobby, filter);
    const newest = [];
    if (subjects.length > 0) {
        try {
            await readAll(lobby, filter, kHeadsReadMax, async (message) => {
                const listed = await checkedHead(message.subject, message.data);
                if (listed) {
                    newest.unshift(listed);
                    if (newest.length > kListMax) newest.pop();
                }
            });
        } catch (error) {
            throw lobbyTrouble(lobby, error);
        }
    }
    for (const match of newest) await addProgress(lobby, match);
    return newest;
}

// The match a head names, or null when the head is not one (anyone may publish on a head's subject;
// only a head whose own key signed it, under its own id, is listed).
async function checkedHead(subject, data) {
    const parts = subject.split('.');
    let head;
    try {
        head = readHead(data);
    } catch {
        return null;
    }
    if (parts.length !== 5 || parts[3] !== head.id) return null;
    const key = await importKey(head.key).catch(() => null);
    if (!key || !(await signatureChecks(key, data))) return null;
    return { publicPart: parts[2], id: head.id, head, key, frames: 0, seconds: 0, ended: false, endText: '', doubt: false };
}

// How far the match has come: the newest message on its inputs subject.
async function addProgress(lobby, match) {
    let stored;
    try {
        stored = await lobby.manager.streams.getMessage(kStream, { last_by_subj: matchSubject(match, 'inputs') });
    } catch (error) {
        if (/no message found/i.test(error.message)) return;
        throw lobbyTrouble(lobby, error);
    }
    if (!stored) return;
    try {
        if (!(await signatureChecks(match.key, stored.data))) throw new WatchRefusal('not signed');
        const batch = readBatch(stored.data);
        match.frames = batch.firstFrame + batch.count;
        match.seconds = match.frames / kFramesPerSecond;
        match.ended = batch.last;
        match.endText = batch.endText;
    } catch {
        match.doubt = true;
    }
}

export function matchSubject(match, part) {
    return `tarn.watch.${match.publicPart}.${match.id}.${part}`;
}

// A listed match's line for people: "K7QF, best of 3, 1:23, ended: ...".
export function describeMatch(match) {
    const rules = match.head.rounds === 0 ? 'classic' : `best of ${match.head.rounds}`;
    const whole = Math.floor(match.seconds);
    const time = match.doubt ? 'time unknown' : `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
    const state = match.doubt
        ? 'a message under it is not from its players'
        : match.ended
          ? `ended${match.endText ? ': ' + match.endText : ''}`
          : 'playing now';
    return `${match.publicPart}, ${rules}, ${time}, ${state}`;
}

// Follows `match` from its first message with an ordered consumer on all its subjects. Each
// message whose signature `match.key` made, whose magic fits its subject and whose id is the
// match's is handed to `offer(bytes)` in stream order; `offer` returns a promise that settles once
// the game has taken it. `caughtUp()` is called once everything the stream held at the start has
// been offered, `close(reason)` once at the end: "" after the last batch or stop(), else one line.
export function followMatch(lobby, match, { offer, caughtUp, close }) {
    let messages = null;
    let stopped = false;
    let closed = false;
    const finish = (reason) => {
        if (closed) return;
        closed = true;
        messages?.stop();
        close(reason);
    };
    (async () => {
        try {
            const consumer = await lobby.js.consumers.get(kStream, {
                filter_subjects: matchSubject(match, '>'),
                deliver_policy: DeliverPolicy.All,
            });
            if (stopped) return;
            messages = await consumer.consume({ max_messages: 64 });
            lobby.connection.closed().then(() => finish(`the lobby at ${lobby.url} went away`));
            let waitingForCatchUp = true;
            for await (const message of messages) {
                const bytes = message.data;
                const kind = await checkedKind(match, message.subject, bytes);
                if (stopped || closed) return;
                await offer(bytes);
                if (stopped || closed) return;
                if (waitingForCatchUp && message.info.pending === 0) {
                    waitingForCatchUp = false;
                    caughtUp();
                }
                if (kind === 'batch' && readBatch(bytes).last) return finish('');
            }
        } catch (error) {
            finish(error instanceof WatchRefusal ? error.message : `the lobby at ${lobby.url} failed: ${error.message}`);
        }
    })();
    return {
        stop() {
            stopped = true;
            finish('');
        },
    };
}

// The kind of a message that belongs to the match; throws a WatchRefusal for one that does not.
async function checkedKind(match, subject, bytes) {
    const kind = messageKind(bytes);
    const part = subject.split('.').at(-1);
    if (!kind || kSubjectPartOf[kind] !== part) throw new WatchRefusal(`a message on the match's ${part} that is not one`);
    const read = kind === 'head' ? readHead(bytes) : kind === 'seen' ? readSeen(bytes) : readBatch(bytes);
    if (read.id !== match.id) throw new WatchRefusal("a message of another match under this match's subjects");
    // The joiner's record comes before its signature: a joiner that was given another key signs with
    // that one, and the viewer is told the players disagree rather than that someone forged it.
    if (kind === 'seen' && !sameBytes(read.key, match.head.key))
        throw new WatchRefusal("the two players do not agree on the match's key");
    if (!(await signatureChecks(match.key, bytes))) {
        const what = { head: 'match head', seen: "player's record of the match", batch: 'batch of frames' }[kind];
        throw new WatchRefusal(`a ${what} that the match's players did not sign`);
    }
    return kind;
}

function sameBytes(a, b) {
    return a.length === b.length && a.every((byte, i) => byte === b[i]);
}
