// browser.test.mjs -- the browser build in Debian's chromium: the demo gives the desktop's frames,
// a key moves fighter 1, and the sound plays through the audio worklet, also while the page is busy.
//
// Needs build/web/ (scripts/web.sh) and the native build/release/app/tarnholme; run with
// `npm ci && npm test` here. Everything talks to loopback only.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openBrowser, root, startPage as openPage } from './harness.mjs';

const native = process.env.TARN_NATIVE || path.join(root, 'build/release/app/tarnholme');
const dataDir = path.join(root, 'build/release/data');

let session;

before(async () => {
    session = await openBrowser();
});

after(async () => {
    await session?.close();
});

const startPage = (query) => openPage(session.browser, session.baseUrl, query);

// The native headless run with `args`: its frame hashes and the summary line it ends with.
function nativeRun(args) {
    const hashFile = path.join(mkdtempSync(path.join(tmpdir(), 'tarn-hashes-')), 'native.hashes');
    const run = spawnSync(native, ['--headless', ...args, '--data', dataDir, '--frame-hashes', hashFile], {
        encoding: 'utf8',
    });
    assert.equal(run.status, 0, run.stderr);
    return { hashes: readFileSync(hashFile, 'utf8').trim().split('\n'), summary: run.stderr.trim().split('\n').pop() };
}

// Runs `query` (in virtual time) to its end and checks that the page saw the native run's frames.
async function assertSameFramesAsNative(query, nativeArgs) {
    const expected = nativeRun(nativeArgs);
    const { page, problems } = await startPage(query);
    await page.waitForFunction(() => window.tarn.exitCode !== null, { timeout: 120000 });
    const seen = await page.evaluate(() => ({
        hashes: window.tarn.hashes,
        log: window.tarn.log,
        exit: window.tarn.exitCode,
        shown: window.tarn.framesShown,
    }));
    assert.deepEqual(problems, []);
    assert.equal(seen.exit, 0);
    // A data file the page lacks is a line of the log, and the game plays on without it.
    assert.deepEqual(seen.log.filter((line) => /cannot be opened/.test(line)), []);
    assert.equal(seen.log.at(-1), expected.summary);
    assert.equal(seen.hashes.length, expected.hashes.length);
    const firstDifferent = seen.hashes.findIndex((line, i) => line !== expected.hashes[i]);
    assert.equal(firstDifferent, -1, `frame ${firstDifferent + 1}: browser ${seen.hashes[firstDifferent]}, native ${expected.hashes[firstDifferent]}`);
    // The page showed the run as it went (the newest frame at each of its animation frames).
    assert.ok(seen.shown > 0, 'no frame reached the canvas');
    await page.close();
    return expected;
}

test('the demo in virtual time shows the frames of the native headless run', async () => {
    const expected = await assertSameFramesAsNative('?demo&virtual', ['--demo']);
    assert.match(expected.summary, /knocked out/);
});

// The computer's match draws its timer, round marks and banners with the font bank: without it the
// frames differ from the desktop's from the first one.
test('a match against the computer shows the frames of the native run, timer and marks included', async () => {
    const expected = await assertSameFramesAsNative('?cpu=2&virtual', ['--cpu', '2']);
    assert.match(expected.summary, /round 2/);
});

// A signature of the picture on the canvas.
function canvasSignature(page) {
    return page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let hash = 2166136261;
        for (let i = 0; i < data.length; i += 4) hash = Math.imul(hash ^ data[i] ^ (data[i + 1] << 8) ^ (data[i + 2] << 16), 16777619);
        return hash >>> 0;
    });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('a match in real time: the sound plays and fighter 1 walks on its key', async () => {
    const { page, problems } = await startPage('?classic');
    // Untouched, the fighters stand and breathe: a few pictures over and over.
    const idle = new Set();
    for (let i = 0; i < 40; ++i) {
        idle.add(await canvasSignature(page));
        await sleep(50);
    }
    assert.ok(idle.size >= 1 && idle.size <= 4, `${idle.size} different pictures without a key`);

    // The music plays from the first frame; keys count once it has left its intro, so fighter 1's
    // walk-right key is held until the picture leaves the standing cycle.
    await page.keyboard.down('Numpad6');
    let moved = false;
    for (let waited = 0; waited < 30000 && !moved; waited += 50) {
        moved = !idle.has(await canvasSignature(page));
        if (!moved) await sleep(50);
    }
    await page.keyboard.up('Numpad6');
    assert.ok(moved, 'fighter 1 never moved while keypad 6 was held');

    const audio = await page.evaluate(() => ({ callbacks: window.tarn.audioCallbacks, peak: window.tarn.audioPeak }));
    assert.ok(audio.callbacks > 10, `${audio.callbacks} audio callbacks`);
    assert.ok(audio.peak > 0, 'the sound was silent');

    // Escape ends the game like on the desktop. The game reads the keys once a frame, so the key
    // is held for a few frames, as a finger does.
    await page.keyboard.down('Escape');
    await sleep(200);
    await page.keyboard.up('Escape');
    await page.waitForFunction(() => window.tarn.exitCode !== null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.tarn.exitCode), 0);

    // The page offers another match, started in place: the runtime loads again and draws.
    await page.click('#again');
    await page.waitForFunction(() => window.tarn.runs === 2 && window.tarn.framesShown > 10, { timeout: 30000 });
    assert.deepEqual(problems, []);
    await page.close();
});

// The page's own thread is where a browser lays out, collects garbage and runs other scripts; the
// sound must not depend on it. A busy loop holds it 200 ms of every second for ten seconds while
// the match plays, and the audio worklet counts the render quanta it found its ring short for.
// Sound pulled on the page's thread would break for most of each stall; the ring is to lose none. On a
// machine loaded far beyond its cores a few go now and then whatever the page does (a busy
// worker instead of the page loses them too), so up to one in a hundred passes with the count
// printed.
test('the sound goes on while the page is busy 200 ms of every second', async () => {
    const { page, problems } = await startPage('?classic');
    await page.waitForFunction(() => window.tarn.audioCallbacks > 100, { timeout: 30000 });
    const counters = () => page.evaluate(() => ({ played: window.tarn.audioCallbacks, lost: window.tarn.audioLost }));
    const before = await counters();
    const start = Date.now();
    for (let second = 0; second < 10; ++second) {
        await page.evaluate(() => {
            const end = performance.now() + 200;
            while (performance.now() < end);
        });
        await sleep(800);
    }
    const seconds = (Date.now() - start) / 1000;
    const after = await counters();
    const played = after.played - before.played, lost = after.lost - before.lost;
    console.log(`busy page: ${played} blocks of 128 frames played in ${seconds.toFixed(1)} s, ${lost} lost`);
    // The audio thread kept its pace all along (44100 Hz is 344.5 blocks a second).
    assert.ok(played >= 0.9 * seconds * 344.5, `only ${played} blocks played in ${seconds.toFixed(1)} s`);
    assert.ok(lost <= played / 100, `${lost} blocks lost while the page was busy, ${played} played`);

    await page.keyboard.down('Escape');
    await sleep(200);
    await page.keyboard.up('Escape');
    await page.waitForFunction(() => window.tarn.exitCode !== null, { timeout: 10000 });
    assert.deepEqual(problems, []);
    await page.close();
});

// The address is checked by the page: what it does not know is said in the page's words, and the
// program is not started with it.
test('a bad address is named on the page and nothing starts', async () => {
    const page = await session.browser.newPage();
    for (const [query, words] of [
        ['?cpu=7', /fighter 1, fighter 2 or both .*“7”/],
        ['?fight', /no “fight”/],
        ['?audiobuffer=3', /512 to 32768 .*“3”/],
    ]) {
        await page.goto(session.baseUrl + query);
        const seen = await page.evaluate(() => ({
            status: document.getElementById('status').textContent,
            problem: document.getElementById('status').classList.contains('problem'),
            startDisabled: document.getElementById('start').disabled,
        }));
        assert.match(seen.status, words, query);
        assert.doesNotMatch(seen.status, /--help|tarnholme:/, query);
        assert.ok(seen.problem && seen.startDisabled, `${query}: Start still offered`);
    }
    await page.close();
});

// Before Start the page shows the game's title and a still of it; the program's log stays out of
// sight unless the address asks for it.
test('the page opens on the title and a still of the game, the log hidden unless ?log', async () => {
    const page = await session.browser.newPage();
    await page.goto(session.baseUrl);
    const seen = await page.evaluate(() => {
        const still = document.getElementById('still');
        return {
            title: document.title,
            heading: document.querySelector('h1').textContent,
            still: still.complete && still.naturalWidth === 320 && still.naturalHeight === 200 && still.getBoundingClientRect().width >= 320,
            canvasHidden: document.getElementById('screen').hidden,
            logHidden: document.getElementById('log').hidden,
            icon: document.querySelector('link[rel=icon]').href,
        };
    });
    assert.match(seen.title, /Tarnholme/);
    assert.equal(seen.heading, 'Tarnholme');
    assert.ok(seen.still, 'no still of the game before Start');
    assert.ok(seen.canvasHidden && seen.logHidden);
    assert.equal((await fetch(seen.icon)).status, 200);
    await page.goto(session.baseUrl + '?log');
    assert.equal(await page.evaluate(() => document.getElementById('log').hidden), false);
    await page.close();
});

// Keys are read on the window, as the page hands them to the program; a key the page lets through
// is one whose default the browser still carries out.
function keyTaken(page, code, modifiers = {}) {
    return page.evaluate((code, modifiers) => {
        const event = new KeyboardEvent('keydown', { code, cancelable: true, bubbles: true, ...modifiers });
        window.dispatchEvent(event);
        window.dispatchEvent(new KeyboardEvent('keyup', { code, cancelable: true, bubbles: true }));
        return event.defaultPrevented;
    }, code, modifiers);
}

test('in a match the page takes the game\'s keys only, and F11 or the button fill the screen', async () => {
    const { page, problems } = await startPage('?cpu=2');
    // The program reads keys once its platform is up, by the time it draws.
    await page.waitForFunction(() => window.tarn.framesShown > 0, { timeout: 30000 });
    for (const [code, modifiers, taken] of [
        ['Numpad6', {}, true],
        ['KeyW', {}, true],
        ['Escape', {}, true],
        ['F5', {}, false],
        ['F12', {}, false],
        ['KeyR', { ctrlKey: true }, false],
        ['KeyI', { ctrlKey: true, shiftKey: true }, false],
    ])
        assert.equal(await keyTaken(page, code, modifiers), taken, `${code} ${JSON.stringify(modifiers)}`);

    await page.keyboard.press('F11');
    await page.waitForFunction(() => window.tarn.fullscreen, { timeout: 5000 });
    await page.keyboard.press('F11');
    await page.waitForFunction(() => !window.tarn.fullscreen, { timeout: 5000 });
    await page.click('#fullscreen');
    await page.waitForFunction(() => window.tarn.fullscreen, { timeout: 5000 });
    // The picture fills the screen at the largest whole multiple that fits. The page sizes it when
    // the browser reports the new window size, which may come after the full-screen flag: the
    // sizes are read once they have settled (or after 5 s, when they are compared as they are).
    const sizes = () =>
        page.evaluate(() => [
            parseInt(document.getElementById('screen').style.width),
            320 * Math.floor(Math.min(innerWidth / 320, innerHeight / 240)),
        ]);
    await page
        .waitForFunction(
            () =>
                parseInt(document.getElementById('screen').style.width) ===
                320 * Math.floor(Math.min(innerWidth / 320, innerHeight / 240)),
            { timeout: 5000 },
        )
        .catch(() => {});
    const [width, fits] = await sizes();
    assert.equal(width, fits);
    assert.deepEqual(problems, []);
    await page.close();
});

// A key as a player presses it: held for a few of the game's frames, which read the keys once each.
async function press(page, code) {
    await page.keyboard.down(code);
    await sleep(120);
    await page.keyboard.up(code);
    await sleep(120);
}

const settingsText = (page) =>
    page.evaluate(() => window.Module.FS.readFile('/home/web_user/.config/tarnholme/settings.ini', { encoding: 'utf8' }));

// The front end keeps the settings in the browser: fighter 1's jump is set to I in OPTIONS, the
// page is reloaded, and the program started again reads the changed file.
test('a key changed in OPTIONS survives a reload of the page', async () => {
    // A context of its own: the changed key stays in its storage, out of the other tests' way.
    const context = await session.browser.createBrowserContext();
    const { page, problems } = await openPage(context, session.baseUrl, '');
    await page.waitForFunction(() => window.tarn.framesShown > 0, { timeout: 30000 });
    assert.match(await settingsText(page), /^fighter1\.jump = Keypad 8$/m);
    // Title, then the main menu's third line (OPTIONS), its first (FIGHTER 1 KEYS), its first (JUMP).
    for (const code of ['Enter', 'ArrowDown', 'ArrowDown', 'Enter', 'Enter', 'Enter', 'KeyI']) await press(page, code);
    await page.waitForFunction(() => window.tarn.settingsSaved >= 2, { timeout: 10000 });
    assert.match(await settingsText(page), /^fighter1\.jump = I$/m);

    await page.reload();
    await page.click('#start');
    await page.waitForFunction(() => window.tarn.framesShown > 0, { timeout: 30000 });
    assert.match(await settingsText(page), /^fighter1\.jump = I$/m);
    assert.deepEqual(problems, []);
    await context.close();
});

// A phone held upright: the page offers the touch controls under the picture and a match against
// the computer; two fingers hold a walk and an attack at once, and the first moves fighter 1.
test('on a phone the touch controls play fighter 1, two fingers at once', async () => {
    const page = await session.browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await page.goto(session.baseUrl);
    // Laid out for the phone's width once the viewport's meta tag has taken effect.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    const layout = await page.evaluate(() => {
        const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
        return { args: window.tarn.args, touchHidden: document.getElementById('touch').hidden, still: box('#still'), pad: box('#touch .dpad'), width: document.documentElement.scrollWidth };
    });
    assert.ok(layout.args.includes('--cpu') && !layout.args.includes('--menu'), layout.args.join(' '));
    assert.equal(layout.touchHidden, false);
    assert.ok(layout.pad.top >= layout.still.bottom, `the d-pad covers the picture: ${JSON.stringify(layout)}`);
    assert.ok(layout.still.right <= 390 && layout.width === 390, `the page is ${layout.width} wide, the picture ends at ${layout.still.right}`);

    // Two players, so that nothing but the fingers moves fighter 1.
    await page.goto(session.baseUrl + '?classic');
    await page.tap('#start');
    await page.waitForFunction(() => window.tarn.framesShown > 0, { timeout: 30000 });
    const centre = async (selector) => {
        const box = await (await page.$(selector)).boundingBox();
        return [box.x + box.width / 2, box.y + box.height / 2];
    };
    const idle = new Set();
    for (let i = 0; i < 40; ++i) {
        idle.add(await canvasSignature(page));
        await sleep(50);
    }
    const walk = await page.touchscreen.touchStart(...(await centre('#touch .right')));
    let moved = false;
    for (let waited = 0; waited < 30000 && !moved; waited += 50) {
        moved = !idle.has(await canvasSignature(page));
        if (!moved) await sleep(50);
    }
    assert.ok(moved, 'fighter 1 never moved while the right arrow was touched');
    const attack = await page.touchscreen.touchStart(...(await centre('#touch .a')));
    assert.equal(await page.evaluate(() => window.tarn.touchBits), 4 | 16);
    await walk.end();
    assert.equal(await page.evaluate(() => window.tarn.touchBits), 16);
    await attack.end();
    assert.equal(await page.evaluate(() => window.tarn.touchBits), 0);
    assert.deepEqual(problems, []);
    await page.close();
});
