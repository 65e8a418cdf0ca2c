// screenshot.mjs -- a picture of the page playing the demo, for docs/playing.md: node screenshot.mjs OUT.png
// Needs build/web/ (scripts/web.sh). Prints what the page showed and played in the time it ran.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const out = process.argv[2] || 'web-screenshot.png';
const seconds = Number(process.argv[3] || 12);
const server = spawn('/usr/bin/python3', [path.join(root, 'scripts/web-serve.py'), path.join(root, 'build/web'), '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
});
const port = await new Promise((resolve) => {
    server.stdout.on('data', (chunk) => {
        const match = /localhost:(\d+)/.exec(String(chunk));
        if (match) resolve(match[1]);
    });
});
const profile = mkdtempSync(path.join(tmpdir(), 'tarn-chromium-'));
const browser = await puppeteer.launch({
    executablePath: process.env.TARN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    defaultViewport: { width: 1000, height: 980 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`],
});
try {
    const page = await browser.newPage();
    await page.goto(`http://localhost:${port}/?demo`);
    await page.click('#start');
    await page.waitForFunction(() => window.tarn.running, { timeout: 30000 });
    const start = Date.now();
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const stats = await page.evaluate(() => ({ frames: window.tarn.framesShown, callbacks: window.tarn.audioCallbacks, peak: window.tarn.audioPeak }));
    const elapsed = (Date.now() - start) / 1000;
    console.log(`${elapsed.toFixed(1)} s: ${stats.frames} frames shown (${(stats.frames / elapsed).toFixed(1)}/s), ` +
        `${stats.callbacks} audio blocks of 128 frames (${((stats.callbacks * 128) / elapsed).toFixed(0)} frames/s), peak ${stats.peak.toFixed(3)}`);
    console.log((await page.evaluate(() => window.tarn.log)).join('\n'));
    await page.screenshot({ path: out });
} finally {
    await browser.close();
    server.kill();
    rmSync(profile, { recursive: true, force: true });
}
