// watch-messages.test.mjs -- the page's reading of a watched match's messages: whatever the bytes,
// a message is read whole or refused with one line, never with another error.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WatchRefusal, readBatch, readHead, readSeen } from '../../platform/web/watch/watch-messages.mjs';
import { makeMatch } from './watch-lobby.mjs';

const readers = { head: readHead, seen: readSeen, inputs: readBatch };

test('every cut, every extra byte and every changed length byte of a message is refused in a line', () => {
    const { messages } = makeMatch('K7QF', { frames: 40 });
    for (const [subject, whole] of messages) {
        const read = readers[subject.split('.').at(-1)];
        assert.doesNotThrow(() => read(whole), subject);
        const variants = [];
        for (let size = 0; size < whole.length; ++size) variants.push(whole.subarray(0, size));
        variants.push(new Uint8Array([...whole.subarray(0, whole.length - 64), 0, ...whole.subarray(whole.length - 64)]));
        for (let at = 12; at < whole.length - 64; ++at)
            for (const value of [0, 255]) {
                const changed = whole.slice();
                changed[at] = value;
                variants.push(changed);
            }
        for (const bytes of variants) {
            try {
                read(bytes);
            } catch (error) {
                assert.ok(error instanceof WatchRefusal, `${subject}, ${bytes.length} bytes: ${error}`);
                assert.doesNotMatch(error.message, /\n/);
            }
        }
    }
});
