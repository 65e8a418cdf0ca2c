// screenshot.mjs -- pictures of the page for docs/playing.md: a match against the computer on a
// laptop-sized screen and on a phone held upright (with its touch controls).
// Usage: node screenshot.mjs [LAPTOP.png PHONE.png [SECONDS]]; needs build/web/ (scripts/web.sh).
import path from 'node:path';
import { launchChromium, root, startServer } from './harness.mjs';

const laptopOut = process.argv[2] || path.join(root, 'docs/web-laptop.png');
const phoneOut = process.argv[3] || path.join(root, 'docs/web-phone.png');
const seconds = Number(process.argv[4] || 14);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const server = await startServer();
const chromium = await launchChromium();
try {
    for (const [out, viewport] of [
        [laptopOut, { width: 1280, height: 800 }],
        [phoneOut, { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
    ]) {
        const page = await chromium.browser.newPage();
        await page.setViewport(viewport);
        await page.goto(server.baseUrl + '?cpu=2');
        await page.click('#start');
        await page.waitForFunction(() => window.tarn.framesShown > 0, { timeout: 30000 });
        // Into the first round, after its banner, when the fighters have met.
        await sleep(seconds * 1000);
        await page.screenshot({ path: out });
        console.log(`${out}: ${await page.evaluate(() => window.tarn.framesShown)} frames shown`);
        await page.close();
    }
} finally {
    await chromium.close();
    await server.stop();
}
