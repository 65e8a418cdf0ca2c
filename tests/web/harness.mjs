// harness.mjs -- the page served on loopback and Debian's chromium, headless, for the browser
// tests and measurements: everything it starts is stopped by close().
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// Serves build/web/ (or `webDir`) and opens a browser; `extraArgs` go to chromium.
export async function openBrowser({ webDir = path.join(root, 'build/web'), extraArgs = [] } = {}) {
    const server = spawn('/usr/bin/python3', [path.join(root, 'scripts/web-serve.py'), webDir, '0'], {
        stdio: ['ignore', 'pipe', 'inherit'],
    });
    const baseUrl = await new Promise((resolve, reject) => {
        let text = '';
        server.stdout.on('data', (chunk) => {
            text += chunk;
            const match = /http:\/\/localhost:(\d+)\//.exec(text);
            if (match) resolve(`http://localhost:${match[1]}/`);
        });
        server.on('exit', (code) => reject(new Error(`web-serve.py exited with ${code}`)));
    });
    const profile = mkdtempSync(path.join(tmpdir(), 'tarn-chromium-'));
    let browser;
    try {
        browser = await puppeteer.launch({
            executablePath: process.env.TARN_CHROMIUM || '/usr/bin/chromium',
            headless: true,
            args: [
                '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`, ...extraArgs,
            ],
        });
    } catch (error) {
        server.kill();
        rmSync(profile, { recursive: true, force: true });
        throw error;
    }
    return {
        browser,
        baseUrl,
        async close() {
            await browser.close();
            server.kill();
            rmSync(profile, { recursive: true, force: true });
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
