// data.test.mjs -- the data packed for the page (build/web/tarnholme.data) holds the files of the
// desktop's data folder (build/release/data), each byte for byte, and nothing else.
//
// Needs build/web/ (scripts/web.sh), which packs build/release/data.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { root } from './harness.mjs';

const dataDir = path.join(root, 'build/release/data');
const webDir = path.join(root, 'build/web');

// The packer writes the files' places in the package into its loader as one JSON object.
function packedFiles() {
    const loader = readFileSync(path.join(webDir, 'tarnholme-data.js'), 'utf8');
    const match = /loadPackage\((\{"files":.*?\})\);?\s*$/m.exec(loader);
    assert.ok(match, 'tarnholme-data.js lists no files');
    return JSON.parse(match[1]).files;
}

test('the page gets every file of the desktop data folder, unchanged', () => {
    const files = packedFiles();
    const packed = readFileSync(path.join(webDir, 'tarnholme.data'));
    const desktopNames = readdirSync(dataDir).sort();
    assert.deepEqual(files.map((file) => path.posix.basename(file.filename)).sort(), desktopNames);
    for (const file of files) {
        assert.equal(path.posix.dirname(file.filename), '/data', `${file.filename} is outside /data`);
        const desktop = readFileSync(path.join(dataDir, path.posix.basename(file.filename)));
        assert.ok(desktop.equals(packed.subarray(file.start, file.end)), `${file.filename} differs from the desktop's`);
    }
    assert.ok(desktopNames.includes('FONT.SPR'), 'the desktop data has no font bank');
});
