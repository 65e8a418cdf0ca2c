// download.mjs -- what a player downloads: the page served as scripts/web.sh --serve serves it
// (gzipped), opened in a fresh chromium, Start pressed, played to its first frame and left until its
// service worker has cached the game; the server counts the bytes of every response. Then the same
// for a second visit. Prints one line a file and the totals; run by scripts/web-download.sh.
import { launchChromium, startServer } from './harness.mjs';

const server = await startServer(undefined, 0, { logBytes: true });
const chromium = await launchChromium();
const sum = (list) => list.reduce((total, response) => total + response.bytes, 0);
try {
    const page = await chromium.browser.newPage();
    const visit = async (load) => {
        const before = server.sent.length;
        await load();
        await page.click('#start');
        await page.waitForFunction(() => window.tarn.framesShown > 0, { timeout: 60000 });
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
        // The worker's own requests end before it takes control; a moment for stragglers.
        await new Promise((resolve) => setTimeout(resolve, 1000));
        return server.sent.slice(before);
    };
    const first = await visit(() => page.goto(server.baseUrl));
    const byPath = new Map();
    for (const { path, bytes } of first) byPath.set(path, (byPath.get(path) || 0) + bytes);
    for (const [path, bytes] of [...byPath].sort((a, b) => b[1] - a[1])) console.log(`first_visit ${path} ${bytes}`);
    console.log(`first_visit_total ${sum(first)} bytes in ${first.length} responses`);
    const second = await visit(() => page.reload());
    console.log(`second_visit_total ${sum(second)} bytes in ${second.length} responses`);
} finally {
    await chromium.close();
    await server.stop();
}
