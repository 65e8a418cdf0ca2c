// harness.mjs -- the page served on loopback and Debian's chromium, headless, for the browser
// tests and measurements: everything it starts is stopped by close().
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export const webDir = path.join(root, 'build/web');

// Serves `dir` on loopback at `port` (0: any free port); stop() ends the server and waits for it.
// Rejects when the server cannot start there (a busy port). With `logBytes`, `sent` collects what
// each response carried: { path, bytes }.
export function startServer(dir = webDir, port = 0, { logBytes = false } = {}) {
    const args = [path.join(root, 'scripts/web-serve.py'), dir, String(port), ...(logBytes ? ['--log'] : [])];
    const server = spawn('/usr/bin/python3', args, { stdio: ['ignore', 'pipe', 'pipe'] });
    const exited = new Promise((resolve) => server.on('exit', resolve));
    const sent = [];
    return new Promise((resolve, reject) => {
        let text = '';
        server.stdout.on('data', (chunk) => {
            text += chunk;
            const lines = text.split('\n');
            text = lines.pop();
            for (const line of lines) {
                const response = /^sent (\S+) (\d+)$/.exec(line);
                if (response) sent.push({ path: response[1], bytes: Number(response[2]) });
                const match = /http:\/\/localhost:(\d+)\//.exec(line);
                if (match)
                    resolve({
                        baseUrl: `http://localhost:${match[1]}/`,
                        port: Number(match[1]),
                        sent,
                        async stop() {
                            server.kill();
                            await exited;
                        },
                    });
            }
        });
        let errors = '';
        server.stderr.on('data', (chunk) => (errors += chunk));
        exited.then((code) => reject(new Error(`web-serve.py exited with ${code}: ${errors.trim()}`)));
    });
}

// Debian's chromium, headless, in a profile of its own that close() removes.
export async function launchChromium(extraArgs = []) {
    const profile = mkdtempSync(path.join(tmpdir(), 'tarn-chromium-'));
    try {
        const browser = await puppeteer.launch({
            executablePath: process.env.TARN_CHROMIUM || '/usr/bin/chromium',
            headless: true,
            args: [
                '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`, ...extraArgs,
            ],
        });
        return {
            browser,
            async close() {
                await browser.close();
                rmSync(profile, { recursive: true, force: true });
            },
        };
    } catch (error) {
        rmSync(profile, { recursive: true, force: true });
        throw error;
    }
}

// Serves build/web/ (or `webDir`) and opens a browser; `extraArgs` go to chromium.
export async function openBrowser({ webDir: dir = webDir, extraArgs = [] } = {}) {
    const server = await startServer(dir);
    let chromium;
    try {
        chromium = await launchChromium(extraArgs);
    } catch (error) {
        await server.stop();
        throw error;
    }
    return {
        browser: chromium.browser,
        baseUrl: server.baseUrl,
        async close() {
            await chromium.close();
            await server.stop();
        },
    };
}

// Opens the page with `query`, clicks Start (the gesture browsers want before sound) and waits
// until the program runs; page errors are collected in `problems`.
export async function startPage(browser, baseUrl, query) {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    await page.goto(baseUrl + query);
    await page.click('#start');
    await page.waitForFunction(() => window.tarn.running || window.tarn.exitCode !== null, { timeout: 30000 });
    return { page, problems };
}
