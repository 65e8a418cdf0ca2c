// watch.test.mjs -- watching lobby matches from the page: the page lists what the lobby keeps and
// follows a match through the lobby's WebSocket listener, and refuses what its players did not sign.
//
// Needs build/web/ (scripts/web.sh); starts the project's lobby server on loopback on ports of its
// own (watch-lobby.mjs) and stops it after.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, startPage } from './harness.mjs';
import { publishMatch, startLobby, wsUrl } from './watch-lobby.mjs';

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
