// browser.test.mjs -- the browser build in Debian's chromium: the demo gives the desktop's frames,
// a key moves fighter 1, and the sound plays through Web Audio.
//
// Needs build/web/ (scripts/web.sh) and the native build/release/app/tarnholme; run with
// `npm ci && npm test` here. Everything talks to loopback only.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const webDir = path.join(root, 'build/web');
const native = process.env.TARN_NATIVE || path.join(root, 'build/release/app/tarnholme');
const dataDir = path.join(root, 'build/release/data');
const chromium = process.env.TARN_CHROMIUM || '/usr/bin/chromium';

let server, browser, baseUrl, profile;

before(async () => {
    server = spawn('/usr/bin/python3', [path.join(root, 'scripts/web-serve.py'), webDir, '0'], {
        stdio: ['ignore', 'pipe', 'inherit'],
    });
    baseUrl = await new Promise((resolve, reject) => {
        let text = '';
        server.stdout.on('data', (chunk) => {
            text += chunk;
            const match = /http:\/\/localhost:(\d+)\//.exec(text);
            if (match) resolve(`http://localhost:${match[1]}/`);
        });
        server.on('exit', (code) => reject(new Error(`web-serve.py exited with ${code}`)));
    });
    profile = mkdtempSync(path.join(tmpdir(), 'tarn-chromium-'));
    browser = await puppeteer.launch({
        executablePath: chromium,
        headless: true,
        args: [
            '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            `--user-data-dir=${profile}`,
        ],
    });
});

after(async () => {
    await browser?.close();
    server?.kill();
    if (profile) rmSync(profile, { recursive: true, force: true });
});

// Opens the page with `query`, clicks Start (the gesture browsers want before sound) and waits
// until the program runs.
async function startPage(query) {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    await page.goto(baseUrl + query);
    await page.click('#start');
    await page.waitForFunction(() => window.tarn.running || window.tarn.exitCode !== null, { timeout: 30000 });
    return { page, problems };
}

test('the demo in virtual time shows the frames of the native headless run', async () => {
    const hashFile = path.join(mkdtempSync(path.join(tmpdir(), 'tarn-hashes-')), 'native.hashes');
    const run = spawnSync(native, ['--headless', '--demo', '--data', dataDir, '--frame-hashes', hashFile], {
        encoding: 'utf8',
    });
    assert.equal(run.status, 0, run.stderr);
    const nativeHashes = readFileSync(hashFile, 'utf8').trim().split('\n');
    const nativeSummary = run.stderr.trim().split('\n').pop();
    assert.match(nativeSummary, /knocked out/);

    const { page, problems } = await startPage('?demo&virtual');
    await page.waitForFunction(() => window.tarn.exitCode !== null, { timeout: 120000 });
    const seen = await page.evaluate(() => ({
        hashes: window.tarn.hashes,
        log: window.tarn.log,
        exit: window.tarn.exitCode,
        shown: window.tarn.framesShown,
    }));
    assert.deepEqual(problems, []);
    assert.equal(seen.exit, 0);
    assert.equal(seen.log.at(-1), nativeSummary);
    assert.equal(seen.hashes.length, nativeHashes.length);
    const firstDifferent = seen.hashes.findIndex((line, i) => line !== nativeHashes[i]);
    assert.equal(firstDifferent, -1, `frame ${firstDifferent + 1}: browser ${seen.hashes[firstDifferent]}, native ${nativeHashes[firstDifferent]}`);
    // The page showed the run as it went (the newest frame at each of its animation frames).
    assert.ok(seen.shown > 0, 'no frame reached the canvas');
    await page.close();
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
    const { page, problems } = await startPage('');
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
    assert.deepEqual(problems, []);
    await page.close();
});

test('a refused command line ends the program with its one line and exit code 2', async () => {
    const { page, problems } = await startPage('?cpu=7');
    await page.waitForFunction(() => window.tarn.exitCode !== null, { timeout: 10000 });
    const seen = await page.evaluate(() => ({ log: window.tarn.log, exit: window.tarn.exitCode }));
    assert.equal(seen.exit, 2);
    assert.equal(seen.log.at(-1), "tarnholme: --cpu needs 1, 2 or both (try 'tarnholme --help')");
    assert.deepEqual(problems, []);
    await page.close();
});
