// watch.test.mjs -- watching lobby matches from the page: the page lists what the lobby keeps and
// follows a match through the lobby's WebSocket listener, and refuses what its players did not sign.
//
// Needs build/web/ (scripts/web.sh); starts the project's lobby server on loopback on ports of its
// own (watch-lobby.mjs) and stops it after.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { connect } from '@nats-io/transport-node';
import { openBrowser, startPage } from './harness.mjs';
import { makeMatch, natsUrl, publish, publishMatch, startLobby, wsUrl } from './watch-lobby.mjs';
// The page's own side of watching, here under node (which has no WebSocket of its own: it reaches
// the lobby over TCP, the rest is the page's code as it runs in the browser).
import { jetstream, jetstreamManager } from '../../platform/web/watch/node_modules/@nats-io/jetstream/lib/mod.js';
import { followMatch, listMatches } from '../../platform/web/watch/lobby-watch.mjs';

let lobby;
let session;

before(async () => {
    lobby = startLobby();
    session = await openBrowser();
});

after(async () => {
    await session?.close();
    lobby?.stop();
});

// Opens `query`, clicks Start, and waits until watching has ended one way or another.
async function watchUntilEnded(query) {
    const { page, problems } = await startPage(session.browser, session.baseUrl, query);
    await page.waitForFunction(() => window.tarn.watch.ended !== null && !window.tarn.running, { timeout: 60000 });
    const seen = await page.evaluate(() => ({
        watch: window.tarn.watch,
        notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
        status: document.getElementById('status').textContent,
    }));
    return { page, problems, seen };
}

test('?watch lists the matches the lobby keeps, newest first, with their rules, time and end', async () => {
    await publishMatch('K7QF', { frames: 95, rounds: 3 });
    await publishMatch('K7QF', { frames: 1830, rounds: 0 });
    // A head that its own key did not sign is no match.
    await publishMatch('M2RT', { frames: 30, forgeHead: true });
    const page = await session.browser.newPage();
    await page.goto(`${session.baseUrl}?watch&lobby=${wsUrl}`);
    await page.waitForFunction(() => window.tarn.watch.listed !== null, { timeout: 30000 });
    const listed = await page.evaluate(() => window.tarn.watch.listed);
    const rows = await page.$$eval('#watch-list li', (items) => items.map((item) => item.textContent));
    assert.ok(listed.length >= 2, listed.join('\n'));
    assert.deepEqual(listed.slice(0, 2), [
        'K7QF, classic, 1:01, ended: the test ended it',
        'K7QF, best of 3, 0:03, ended: the test ended it',
    ]);
    assert.ok(listed.every((line) => !line.startsWith('M2RT')), listed.join('\n'));
    assert.equal(rows.length, listed.length);
    assert.equal(await page.evaluate(() => document.getElementById('start').hidden), true);
    await page.close();
});

test('a lobby that is not there, and a room without a match, are said over the picture', async () => {
    for (const [query, words] of [
        ['?virtual&watch=Z9Z9&lobby=ws://127.0.0.1:4398', /Cannot watch: the lobby at ws:\/\/127\.0\.0\.1:4398 cannot be reached/],
        [`?virtual&watch=Z9Z9-ABC&lobby=${wsUrl}`, /Cannot watch: no match of room Z9Z9 is kept in the lobby/],
    ]) {
        const page = await session.browser.newPage();
        await page.goto(session.baseUrl + query);
        await page.click('#start');
        await page.waitForFunction(() => window.tarn.watch.ended !== null, { timeout: 30000 });
        const notice = await page.$eval('#notice', (element) => (element.hidden ? '' : element.textContent));
        assert.match(notice, words, query);
        assert.equal(await page.evaluate(() => window.tarn.runs), 0, `${query}: the program started`);
        await page.close();
    }
});

// Anyone may publish under a match's subjects: a batch signed by another key, or one whose byte
// changed after signing, ends watching with one line, wherever it comes in the match.
test('a forged or tampered batch ends watching with a message over the picture', async () => {
    for (const [room, forgery, words] of [
        ['F4RG', { forgeBatch: 1 }, /a batch of frames that the match's players did not sign/],
        ['T4MP', { tamperBatch: 2 }, /a batch of frames that the match's players did not sign/],
    ]) {
        await publishMatch(room, { frames: 150, ...forgery });
        const { page, problems, seen } = await watchUntilEnded(`?virtual&watch=${room}&lobby=${wsUrl}`);
        assert.match(seen.watch.ended, words, room);
        assert.match(seen.notice, /^Watching ended: /, room);
        assert.deepEqual(problems, []);
        await page.close();
    }
});

// The page's lobby over node's TCP connection.
async function nodeLobby() {
    const connection = await connect({ servers: natsUrl });
    return {
        url: natsUrl,
        connection,
        js: jetstream(connection),
        manager: await jetstreamManager(connection),
        close: () => connection.close(),
    };
}

// Follows room `room`'s newest match to its end: what was offered, when it caught up, and why it
// closed. `onCaughtUp` runs once it has caught up.
async function follow(room, { offerDelayMs = 0, onCaughtUp = () => {} } = {}) {
    const lobby = await nodeLobby();
    try {
        const [match] = await listMatches(lobby, room);
        const seen = { offered: [], caughtUpAfter: null, closed: null };
        await new Promise((resolve) => {
            followMatch(lobby, match, {
                async offer(bytes) {
                    if (offerDelayMs) await new Promise((done) => setTimeout(done, offerDelayMs));
                    seen.offered.push(Buffer.from(bytes).toString('hex'));
                },
                caughtUp() {
                    seen.caughtUpAfter ??= seen.offered.length;
                    onCaughtUp();
                },
                close(reason) {
                    seen.closed = reason;
                    resolve();
                },
            });
        });
        return seen;
    } finally {
        await lobby.close();
    }
}

const hexOf = (messages) => messages.map(([, bytes]) => Buffer.from(bytes).toString('hex'));

// A slow game (the inbox full) is offered the messages one at a time, in order, none lost.
test('a finished match is offered whole, in order, caught up at its end, closed without a reason', async () => {
    const { messages } = await publishMatch('W4TC', { frames: 400 });
    for (const delay of [0, 5]) {
        const seen = await follow('W4TC', { offerDelayMs: delay });
        assert.deepEqual(seen.offered, hexOf(messages), `delay ${delay}`);
        assert.equal(seen.caughtUpAfter, messages.length);
        assert.equal(seen.closed, '');
    }
});

// Watching a match still played: what the lobby held when watching began, then what comes after.
test('a running match is caught up with once its backlog is offered, then followed to its end', async () => {
    const { messages } = makeMatch('L1V3', { frames: 300 });
    await publish(messages.slice(0, 6));
    const seen = await follow('L1V3', { onCaughtUp: () => publish(messages.slice(6)) });
    assert.equal(seen.caughtUpAfter, 6);
    assert.deepEqual(seen.offered, hexOf(messages));
    assert.equal(seen.closed, '');
});

test('what its players did not sign stops the following at that message, with one line', async () => {
    for (const [room, options, reason] of [
        ['F0RG', { forgeBatch: 2 }, "a batch of frames that the match's players did not sign"],
        ['T4MP', { tamperBatch: 0 }, "a batch of frames that the match's players did not sign"],
        ['S33N', { forgeSeen: true }, "the two players do not agree on the match's key"],
    ]) {
        const { messages } = await publishMatch(room, { frames: 150, ...options });
        const seen = await follow(room);
        const good = messages.findIndex(([, bytes], i) => seen.offered[i] !== Buffer.from(bytes).toString('hex'));
        assert.equal(seen.closed, reason, room);
        assert.equal(seen.offered.length, good, `${room}: offered past the bad message`);
    }
});
