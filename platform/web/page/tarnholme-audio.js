// tarnholme-audio.js -- the page's audio worklet: plays the frames the program's feeder thread
// puts in the shared ring (platform/web/audio_ring.h), on the browser's audio thread, so that
// nothing on the page's own thread stands between the program and the speakers.
'use strict';

// Word offsets of the ring's counters (AudioRingCounters).
const WRITTEN = 0, READ = 1, PLAYED = 2, LOST = 3, PEAK = 4, CAPACITY = 5;

class TarnholmeAudio extends AudioWorkletProcessor {
    constructor() {
        super();
        this.counters = null;
        // The page posts the program's memory (shared) and where the ring lies in it.
        this.port.onmessage = (event) => {
            const { buffer, counters, samples } = event.data;
            this.counters = new Int32Array(buffer, counters, 6);
            this.capacity = Atomics.load(this.counters, CAPACITY);
            this.samples = new Float32Array(buffer, samples, 2 * this.capacity);
        };
    }

    // One render quantum (128 frames): as many queued frames as it needs, silence for the rest.
    // A quantum found short once the feeder has begun is a lost block: the sound broke there.
    process(inputs, outputs) {
        const left = outputs[0][0], right = outputs[0][1] || left;
        const frames = left.length;
        const counters = this.counters;
        if (!counters) return true;
        const written = Atomics.load(counters, WRITTEN), read = Atomics.load(counters, READ);
        const take = Math.min((written - read) >>> 0, frames);
        const mask = this.capacity - 1, samples = this.samples;
        let peak = 0;
        for (let i = 0; i < take; ++i) {
            const at = ((read + i) & mask) * 2;
            left[i] = samples[at];
            right[i] = samples[at + 1];
            peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
        }
        left.fill(0, take);
        if (right !== left) right.fill(0, take);
        Atomics.store(counters, READ, (read + take) | 0);
        if (take === frames) Atomics.add(counters, PLAYED, 1);
        else if (written !== 0) Atomics.add(counters, LOST, 1);
        const scaled = Math.min(32768, Math.round(peak * 32768));
        if (scaled > Atomics.load(counters, PEAK)) Atomics.store(counters, PEAK, scaled);
        return true;
    }
}

registerProcessor('tarnholme-audio', TarnholmeAudio);
