// serve.test.mjs -- scripts/web-serve.py (behind scripts/web.sh --serve): the build gzipped with the
// headers the page needs, and one line for a port it cannot use.
//
// Needs build/web/ (scripts/web.sh). Loopback only.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { startServer, webDir } from './harness.mjs';

test('the program and its data go gzipped, pictures as they are, with the isolation headers', async () => {
    const server = await startServer();
    try {
        for (const [file, gzipped] of [['tarnholme.wasm', true], ['tarnholme.data', true], ['tarnholme.js', true], ['title.png', false]]) {
            const response = await fetch(server.baseUrl + file, { headers: { 'Accept-Encoding': 'gzip' } });
            assert.equal(response.status, 200, file);
            assert.equal(response.headers.get('content-encoding') === 'gzip', gzipped, file);
            assert.equal(response.headers.get('cross-origin-embedder-policy'), 'require-corp', file);
            // fetch undoes the encoding: the bytes are the file's either way.
            assert.ok(Buffer.from(await response.arrayBuffer()).equals(readFileSync(path.join(webDir, file))), file);
        }
    } finally {
        await server.stop();
    }
});

test('a port that cannot be used is one line naming it', async () => {
    const server = await startServer();
    try {
        for (const [port, words] of [
            [server.port, new RegExp(`^web-serve\\.py: port ${server.port} is in use .*--serve ${server.port + 1}$`)],
            ['80x', /^web-serve\.py: '80x' is not a port number/],
            ['70000', /^web-serve\.py: '70000' is not a port number/],
        ]) {
            const error = await startServer(webDir, port).then(
                (extra) => extra.stop().then(() => assert.fail(`port ${port} was taken`)),
                (refusal) => refusal,
            );
            const lines = /exited with 2: ([^]*)$/.exec(error.message)?.[1].split('\n') ?? [error.message];
            assert.equal(lines.length, 1, lines.join('\n'));
            assert.match(lines[0], words);
        }
    } finally {
        await server.stop();
    }
});
