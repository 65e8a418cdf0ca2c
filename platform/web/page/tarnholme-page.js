// tarnholme-page.js -- starts the program on a click, shows its frames, feeds it keys and pads,
// and plays its sound through an audio worklet.
'use strict';

(function () {
    const screen = document.getElementById('screen');
    const context2d = screen.getContext('2d');
    const startButton = document.getElementById('start');
    const status = document.getElementById('status');
    const logBox = document.getElementById('log');

    // What the page saw, for the player's curiosity and for the browser tests.
    const tarn = (window.tarn = {
        args: programArguments(new URLSearchParams(location.search)),
        hashes: [], // "N HASH" lines of a virtual-time run, in order
        log: [],
        framesShown: 0,
        exitCode: null,
        running: false,
        // performance.now() at the click, when the program was ready, at the first frame shown
        // and at its end: what the page costs a player, for scripts/bench-web.sh.
        times: { click: null, ready: null, firstFrame: null, exit: null },
    });

    // The query chooses what to play: ?demo watches the recorded match, ?virtual runs in virtual
    // time like the desktop's --headless (and logs each frame's hash), ?cpu=N passes --cpu N on to
    // the program for the computer opponent, ?classic plays the two-player match at once. Without
    // any of them the page opens on the title and its menus.
    function programArguments(query) {
        const args = ['--data', '/data'];
        if (query.has('demo')) args.push('--demo');
        if (query.has('virtual')) args.push('--headless', '--frame-hashes', '/dev/stdout');
        if (query.has('cpu')) args.push('--cpu', query.get('cpu') || '1');
        const matchAsked = ['demo', 'virtual', 'cpu', 'classic'].some((name) => query.has(name));
        if (!matchAsked) args.push('--menu');
        return args;
    }

    // The sound's counters, read from the ring the worklet shares with the program: render quanta
    // played, quanta lost (the ring ran dry), and the loudest sample so far (0..1).
    let ringCounters = null;
    const counter = (index) => (ringCounters ? Atomics.load(ringCounters, index) : 0);
    Object.defineProperties(tarn, {
        audioCallbacks: { get: () => counter(2), enumerable: true },
        audioLost: { get: () => counter(3), enumerable: true },
        audioPeak: { get: () => counter(4) / 32768, enumerable: true },
    });

    const hashLine = /^\d+ [0-9a-f]{16}$/;
    function print(line) {
        if (hashLine.test(line)) {
            tarn.hashes.push(line);
            return;
        }
        say(line);
    }
    function say(line) {
        tarn.log.push(line);
        console.log(line);
        logBox.textContent += line + '\n';
        logBox.scrollTop = logBox.scrollHeight;
    }

    // The picture keeps its 4:3 shape (320 x 200 pixels shown as 320 x 240) at the largest whole
    // multiple that fits the window.
    function fitScreen() {
        const scale = Math.max(1, Math.floor(Math.min((window.innerWidth - 24) / 320, (window.innerHeight - 220) / 240)));
        screen.style.width = 320 * scale + 'px';
        screen.style.height = 240 * scale + 'px';
    }
    window.addEventListener('resize', fitScreen);
    fitScreen();

    let ready = false;
    let sizePtr = 0;
    let image = null;

    function showNewestFrame() {
        const pixels = Module._tarn_web_frame(sizePtr);
        if (!pixels) return;
        const width = Module.HEAP32[sizePtr >> 2], height = Module.HEAP32[(sizePtr >> 2) + 1];
        if (!image || image.width !== width || image.height !== height) {
            image = context2d.createImageData(width, height);
            screen.width = width;
            screen.height = height;
        }
        image.data.set(Module.HEAPU8.subarray(pixels, pixels + width * height * 4));
        context2d.putImageData(image, 0, 0);
        if (++tarn.framesShown === 1) tarn.times.firstFrame = performance.now();
    }

    // Standard-layout pads: buttons 0 (A), 1 (B), 9 (Start), 12-15 (d-pad), axes 0 and 1 (stick).
    function padBits(pad) {
        const pressed = (i) => pad.buttons[i] && pad.buttons[i].pressed;
        const x = pad.axes[0] || 0, y = pad.axes[1] || 0;
        let bits = 0;
        if (pressed(12) || y < -0.5) bits |= 1;
        if (pressed(14) || x < -0.5) bits |= 2;
        if (pressed(15) || x > 0.5) bits |= 4;
        if (pressed(13) || y > 0.5) bits |= 8;
        if (pressed(0)) bits |= 16;
        if (pressed(1)) bits |= 32;
        if (pressed(9)) bits |= 64;
        return bits;
    }
    function pollPads() {
        const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).filter(Boolean) : [];
        for (let slot = 0; slot < 2; ++slot) Module._tarn_web_pad(slot, pads[slot] ? padBits(pads[slot]) : 0);
    }

    function animationFrame() {
        if (ready && tarn.running) {
            showNewestFrame();
            pollPads();
        }
        requestAnimationFrame(animationFrame);
    }

    function key(event, down) {
        if (!ready || !tarn.running) return;
        if (Module.ccall('tarn_web_key', 'number', ['string', 'number'], [event.code, down ? 1 : 0]))
            event.preventDefault();
    }
    window.addEventListener('keydown', (event) => key(event, true));
    window.addEventListener('keyup', (event) => key(event, false));
    window.addEventListener('blur', () => ready && tarn.running && Module._tarn_web_release_keys());

    // The program's feeder thread writes its sound into a ring in the program's (shared) memory;
    // the worklet plays it on the audio thread. The page's thread only introduces the two.
    let audio = null, worklet = null;
    async function startAudio() {
        try {
            // Made inside the click, which browsers want before they play anything.
            audio = new AudioContext({ sampleRate: 44100 });
            await audio.audioWorklet.addModule('tarnholme-audio.js');
            worklet = new AudioWorkletNode(audio, 'tarnholme-audio', {
                numberOfInputs: 0,
                numberOfOutputs: 1,
                outputChannelCount: [2],
            });
            worklet.connect(audio.destination);
            audio.resume();
        } catch (error) {
            audio = null;
            say('tarnholme: no audio worklet here (' + error + '); playing without sound');
            return;
        }
        const latency = (audio.baseLatency || 0) + (audio.outputLatency || 0);
        say(`tarnholme: audio worklet at ${audio.sampleRate} Hz (output latency ${(latency * 1000).toFixed(0)} ms)`);
    }
    // The program calls this (on the page's thread) once its sound device is open.
    function connectRing(counters, samples) {
        if (!worklet) return;
        const buffer = Module.HEAPU8.buffer;
        ringCounters = new Int32Array(buffer, counters, 6);
        worklet.port.postMessage({ buffer, counters, samples });
    }

    function loadScript(src) {
        return new Promise((resolve, reject) => {
            const script = document.createElement('script');
            script.src = src;
            script.onload = resolve;
            script.onerror = () => reject(new Error('cannot load ' + src));
            document.body.appendChild(script);
        });
    }

    async function start() {
        tarn.times.click = performance.now();
        startButton.disabled = true;
        startButton.style.display = 'none';
        status.textContent = 'Loading…';
        if (!window.crossOriginIsolated) {
            status.textContent = 'This page needs to be served with cross-origin isolation (scripts/web.sh --serve).';
            return;
        }
        await startAudio();
        window.Module = {
            arguments: tarn.args,
            print,
            printErr: print,
            // The program asks this on its start: 0 means no sound device.
            tarnAudioRate: () => (audio ? audio.sampleRate : 0),
            tarnAudioRing: connectRing,
            // The frames the program keeps ahead of the audio thread, 0 for its default.
            tarnAudioFrames: () => Number(new URLSearchParams(location.search).get('audiobuffer')) || 0,
            onRuntimeInitialized() {
                sizePtr = Module._malloc(8);
                tarn.times.ready = performance.now();
                ready = true;
                tarn.running = true;
                status.textContent = tarn.args.includes('--headless')
                    ? 'Virtual time: as fast as the machine goes, without sound; frame hashes in tarn.hashes'
                    : tarn.args.includes('--demo') ? 'Demo' : 'Playing';
            },
            onExit(code) {
                tarn.times.exit = performance.now();
                tarn.exitCode = code;
                tarn.running = false;
                status.textContent = 'The game has ended (exit code ' + code + '). Reload the page to play again.';
            },
            onAbort(what) {
                tarn.running = false;
                status.textContent = 'The program stopped: ' + what;
            },
        };
        screen.focus();
        try {
            await loadScript('tarnholme-data.js');
            await loadScript('tarnholme.js');
        } catch (error) {
            status.textContent = String(error);
        }
    }

    startButton.addEventListener('click', start);
    requestAnimationFrame(animationFrame);
})();
