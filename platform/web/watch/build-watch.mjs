// build-watch.mjs -- bundles the page's lobby client (watch-bundle.mjs and the NATS client from npm)
// into OUT/tarnholme-watch.js, and writes beside it the licences of every package the bundle holds.
// Usage: node build-watch.mjs OUT (scripts/web.sh runs it after npm ci here).
import { build } from 'esbuild';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
    console.error('usage: node build-watch.mjs OUT');
    process.exit(2);
}

const result = await build({
    entryPoints: [path.join(here, 'watch-bundle.mjs')],
    bundle: true,
    format: 'iife',
    minify: true,
    // The browsers the page already needs: shared memory, audio worklets, and Ed25519 in WebCrypto.
    target: ['chrome120', 'firefox130', 'safari17'],
    legalComments: 'none',
    metafile: true,
    logLevel: 'warning',
    outfile: path.join(out, 'tarnholme-watch.js'),
});

// The packages whose code went into the bundle, each with its licence file as it ships it.
const packages = new Set();
for (const input of Object.keys(result.metafile.inputs)) {
    const name = /node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input);
    if (name) packages.add(name[1]);
}
let text = 'tarnholme-watch.js bundles the following packages from npm, under their own licences.\n';
for (const name of [...packages].sort()) {
    const folder = path.join(here, 'node_modules', name);
    const manifest = JSON.parse(readFileSync(path.join(folder, 'package.json'), 'utf8'));
    const licenceFile = readdirSync(folder).find((file) => /^(licen[cs]e|copying)/i.test(file));
    if (!licenceFile) {
        console.error(`build-watch: ${name} ships no licence file`);
        process.exit(1);
    }
    text += `\n${'='.repeat(72)}\n${name} ${manifest.version} (${manifest.license})\n${'='.repeat(72)}\n\n`;
    text += readFileSync(path.join(folder, licenceFile), 'utf8').trimEnd() + '\n';
}
writeFileSync(path.join(out, 'tarnholme-watch-licences.txt'), text);
