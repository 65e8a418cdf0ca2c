// watch.test.mjs -- watching lobby matches from the page: the page lists what the lobby keeps and
// follows a match through the lobby's WebSocket listener, and refuses what its players did not sign.
//
// Needs build/web/ (scripts/web.sh); starts the project's lobby server on loopback on ports of its
// own (watch-lobby.mjs) and stops it after.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { connect } from '@nats-io/transport-node';
import { openBrowser, root, startPage } from './harness.mjs';
import { makeMatch, natsUrl, publish, publishMatch, startLobby, wsUrl } from './watch-lobby.mjs';
// The page's own side of watching, here under node (which has no WebSocket of its own: it reaches
// the lobby over TCP, the rest is the page's code as it runs in the browser).
import { jetstream, jetstreamManager } from '../../platform/web/watch/node_modules/@nats-io/jetstream/lib/mod.js';
import { followMatch, listMatches } from '../../platform/web/watch/lobby-watch.mjs';

const native = process.env.TARN_NATIVE || path.join(root, 'build/release/app/tarnholme');
const dataDir = path.join(root, 'build/release/data');
const keysDir = path.join(root, 'tests/net');

let lobby;
let session;
const games = new Set(); // the desktop games still running, stopped after the tests

before(async () => {
    lobby = startLobby();
    session = await openBrowser();
});

after(async () => {
    for (const game of games) game.kill();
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

// A desktop game, headless, with `args`: its output, and its exit status once it ends (within 300 s).
function startGame(args) {
    const game = spawn('timeout', ['300', native, '--headless', '--data', dataDir, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    games.add(game);
    let output = '';
    const grow = (chunk) => (output += chunk);
    game.stdout.on('data', grow);
    game.stderr.on('data', grow);
    const exited = new Promise((resolve) => game.on('exit', (code) => resolve(code)));
    exited.then(() => games.delete(game));
    return { output: () => output, exited };
}

// A lobby match between two headless desktop games, played to its knock-out: the host opens a room
// and says its code, the joiner takes the seat. Returns the code and the host's last line.
async function playLobbyMatch() {
    const host = startGame(['--lobby', natsUrl, '--create-room', '--keys', path.join(keysDir, 'host.keys')]);
    let code = null;
    for (let waited = 0; !code && waited < 10000; waited += 100) {
        code = /room (\S+) is open/.exec(host.output())?.[1];
        if (!code) await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.ok(code, `the host said no code: ${host.output()}`);
    const joiner = startGame(['--lobby', natsUrl, '--room', code, '--keys', path.join(keysDir, 'joiner.keys')]);
    const [hostStatus, joinerStatus] = await Promise.all([host.exited, joiner.exited]);
    assert.equal(hostStatus, 0, host.output());
    assert.equal(joinerStatus, 0, joiner.output());
    assert.match(host.output(), /knocked out/);
    return { code, hostSummary: host.output().trim().split('\n').pop() };
}

// The desktop's headless viewer of room `code`'s match: its frame hashes and its summary line.
function watchOnTheDesktop(code) {
    const hashFile = path.join(mkdtempSync(path.join(tmpdir(), 'tarn-watch-hashes-')), 'desktop.hashes');
    const run = spawnSync(native, ['--headless', '--data', dataDir, '--watch', code, '--lobby', natsUrl, '--frame-hashes', hashFile], {
        encoding: 'utf8',
        timeout: 120000,
    });
    assert.equal(run.status, 0, run.stderr);
    return { hashes: readFileSync(hashFile, 'utf8').trim().split('\n'), summary: run.stderr.trim().split('\n').pop() };
}

// The whole road: two desktop games play through the lobby, the host publishing; the desktop's
// viewer and the page, each in virtual time, replay the finished match to the same frames.
test('the page watches a finished lobby match to the frames of the desktop viewer', async () => {
    const { code, hostSummary } = await playLobbyMatch();
    const desktop = watchOnTheDesktop(code);
    assert.ok(desktop.hashes.length > 100, `the desktop viewer showed ${desktop.hashes.length} frames`);
    const { page, problems, seen } = await watchUntilEnded(`?virtual&watch=${code}&lobby=${wsUrl}`);
    const browser = await page.evaluate(() => ({ hashes: window.tarn.hashes, log: window.tarn.log, exit: window.tarn.exitCode }));
    assert.deepEqual(problems, []);
    assert.equal(seen.watch.ended, '');
    assert.ok(seen.watch.caughtUp && seen.watch.offered > 2, JSON.stringify(seen.watch));
    assert.equal(browser.exit, 0, browser.log.join('\n'));
    assert.equal(browser.log.at(-1), desktop.summary);
    // Both end where the players did.
    const state = (line) => /; state ([0-9a-f]+)$/.exec(line)?.[1];
    assert.ok(state(hostSummary), hostSummary);
    assert.equal(state(desktop.summary), state(hostSummary));
    assert.equal(browser.hashes.length, desktop.hashes.length);
    const firstDifferent = browser.hashes.findIndex((line, i) => line !== desktop.hashes[i]);
    assert.equal(firstDifferent, -1, `frame ${firstDifferent + 1}: page ${browser.hashes[firstDifferent]}, desktop ${desktop.hashes[firstDifferent]}`);
    console.log(`watched room ${code}: ${browser.hashes.length} frames alike, ${seen.watch.offered} messages offered; ${desktop.summary}`);
    await page.close();
});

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

// What the page cannot judge, the game does: a match of another version is said over the picture in
// the game's words.
test("a match the game refuses is said over the picture in the game's words", async () => {
    await publishMatch('V3RS', { frames: 60, version: '9.9.9' });
    const { page, problems, seen } = await watchUntilEnded(`?virtual&watch=V3RS&lobby=${wsUrl}`);
    assert.match(seen.notice, /^Watching ended: .*9\.9\.9.*\.$/);
    assert.equal(seen.watch.ended, seen.notice.replace(/^Watching ended: (.*)\.$/, '$1'));
    assert.deepEqual(problems, []);
    await page.close();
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
    // As the page connects: a lobby that goes away is not waited for.
    const connection = await connect({ servers: natsUrl, reconnect: false });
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

// Last, since it stops the lobby: a lobby gone while a running match is followed ends it in a line.
test('a lobby that goes away while a match is followed ends the following with one line', async () => {
    const { messages } = makeMatch('GWNE', { frames: 300 });
    await publish(messages.slice(0, 4));
    const seen = await follow('GWNE', { onCaughtUp: () => lobby.stop() });
    assert.equal(seen.caughtUpAfter, 4);
    assert.match(seen.closed, /^the lobby at nats:\/\/127\.0\.0\.1:4340 went away$/);
});
