// measure.mjs -- the browser build against the native program on this machine, in one run:
// the demo in virtual time per frame (chromium headless over the native headless run), the time
// from the Start click to the first frame, and the download. Prints "name value" lines; run by
// scripts/bench-web.sh, which adds the mixing rates. Not a test: the figures are wall times.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { openBrowser, root, startPage } from './harness.mjs';

const runs = Number(process.env.TARN_BENCH_RUNS || 5);
const native = process.env.TARN_NATIVE || path.join(root, 'build/release/app/tarnholme');
const dataDir = path.join(root, 'build/release/data');
const webDir = path.join(root, 'build/web');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => value.toFixed(3);

// The native headless demo as a whole process (start-up and loading included), hashing every
// frame as the browser run does.
function nativeDemo() {
    const dir = mkdtempSync(path.join(tmpdir(), 'tarn-bench-'));
    try {
        const start = process.hrtime.bigint();
        const run = spawnSync(native, ['--headless', '--demo', '--data', dataDir, '--frame-hashes', path.join(dir, 'h')]);
        const seconds = Number(process.hrtime.bigint() - start) / 1e9;
        if (run.status !== 0) throw new Error(`native demo failed: ${run.stderr}`);
        const frames = readFileSync(path.join(dir, 'h'), 'utf8').trim().split('\n').length;
        return { seconds, frames };
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
}

// The same demo in the page, timed from the program's start (the wasm compiled, the data loaded)
// to its end, and from the click to the end.
async function browserDemo(session) {
    const { page } = await startPage(session.browser, session.baseUrl, '?demo&virtual');
    await page.waitForFunction(() => window.tarn.exitCode !== null, { timeout: 300000 });
    const seen = await page.evaluate(() => ({ times: window.tarn.times, frames: window.tarn.hashes.length }));
    await page.close();
    return {
        seconds: (seen.times.exit - seen.times.ready) / 1000,
        fromClick: (seen.times.exit - seen.times.click) / 1000,
        frames: seen.frames,
    };
}

// The click on Start to the first frame on the canvas, in the real-time demo.
async function clickToFirstFrame(session) {
    const { page } = await startPage(session.browser, session.baseUrl, '?demo');
    await page.waitForFunction(() => window.tarn.times.firstFrame !== null, { timeout: 30000 });
    const times = await page.evaluate(() => window.tarn.times);
    await page.close();
    return times.firstFrame - times.click;
}

const nativeRuns = [];
for (let i = 0; i < runs; ++i) nativeRuns.push(nativeDemo());
const session = await openBrowser();
try {
    const browserRuns = [];
    const firstFrames = [];
    for (let i = 0; i < runs; ++i) {
        browserRuns.push(await browserDemo(session));
        firstFrames.push(await clickToFirstFrame(session));
    }
    const frames = nativeRuns[0].frames;
    if (browserRuns.some((run) => run.frames !== frames)) throw new Error('the browser demo showed a different number of frames');
    const nativePerFrame = median(nativeRuns.map((run) => (run.seconds * 1000) / frames));
    const browserPerFrame = median(browserRuns.map((run) => (run.seconds * 1000) / frames));
    console.log(`demo_frames ${frames}`);
    console.log(`native_ms_per_frame ${ms(nativePerFrame)}`);
    console.log(`browser_ms_per_frame ${ms(browserPerFrame)}`);
    console.log(`browser_over_native ${(browserPerFrame / nativePerFrame).toFixed(2)}`);
    console.log(`native_demo_s ${median(nativeRuns.map((run) => run.seconds)).toFixed(3)}`);
    console.log(`browser_demo_s ${median(browserRuns.map((run) => run.seconds)).toFixed(3)}`);
    console.log(`browser_demo_from_click_s ${median(browserRuns.map((run) => run.fromClick)).toFixed(3)}`);
    console.log(`click_to_first_frame_ms ${median(firstFrames).toFixed(0)}`);
} finally {
    await session.close();
}

let total = 0;
for (const file of ['index.html', 'tarnholme-page.js', 'tarnholme-audio.js', 'tarnholme.js', 'tarnholme.worker.js', 'tarnholme.wasm',
    'tarnholme-data.js', 'tarnholme.data']) {
    const bytes = gzipSync(readFileSync(path.join(webDir, file)), { level: 9 }).length;
    total += bytes;
    console.log(`gzipped ${file} ${bytes}`);
}
console.log(`gzipped_total ${total}`);
