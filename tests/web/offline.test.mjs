// offline.test.mjs -- the page played without a network: opened once, its service worker keeps the
// build, the server stops and the page still starts the game; a server with a new build then
// replaces the cached one.
//
// Needs build/web/ (scripts/web.sh). The server listens on loopback on a port from 8300 to 8399, the
// same one each time, since the cache belongs to the page's origin.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchChromium, startServer, webDir } from './harness.mjs';

const cleanups = [];
after(async () => {
    for (const cleanup of cleanups.reverse()) await cleanup();
});

async function serveOnFreePort(dir) {
    for (let port = 8300; port < 8400; ++port) {
        try {
            return await startServer(dir, port);
        } catch {
            // busy: the next one
        }
    }
    throw new Error('no free port from 8300 to 8399');
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

test('the page plays from its service worker with the server stopped, and a new build replaces the cache', async () => {
    const chromium = await launchChromium();
    cleanups.push(() => chromium.close());
    let server = await serveOnFreePort(webDir);
    cleanups.push(() => server.stop());
    const version = /const kVersion = '([^']+)'/.exec(readFileSync(path.join(webDir, 'tarnholme-offline.js'), 'utf8'))[1];

    const page = await chromium.browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    await page.goto(server.baseUrl + '?cpu=2');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    assert.deepEqual(await cacheNames(page), [`tarnholme-${version}`]);

    await server.stop();
    await page.reload();
    await page.click('#start');
    await page.waitForFunction(() => window.tarn.framesShown > 0, { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.crossOriginIsolated), true);

    // The same page from a build of another version: its worker takes over and drops the old cache.
    const nextDir = mkdtempSync(path.join(tmpdir(), 'tarn-next-build-'));
    cleanups.push(() => rmSync(nextDir, { recursive: true, force: true }));
    cpSync(webDir, nextDir, { recursive: true });
    const worker = path.join(nextDir, 'tarnholme-offline.js');
    writeFileSync(worker, readFileSync(worker, 'utf8').replace(version, 'next'));
    server = await startServer(nextDir, server.port);
    await page.goto(server.baseUrl);
    await page.waitForFunction(async () => (await caches.keys()).join() === 'tarnholme-next', { timeout: 30000 });
    assert.deepEqual(problems, []);
    await page.close();
});
