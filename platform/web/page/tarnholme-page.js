// tarnholme-page.js -- starts the program on a click, shows its frames, feeds it keys, pads and
// touches, keeps the player's settings in the browser's storage, and plays its sound through an
// audio worklet.
'use strict';

(function () {
    const stage = document.getElementById('stage');
    const screen = document.getElementById('screen');
    const still = document.getElementById('still');
    const context2d = screen.getContext('2d');
    const startButton = document.getElementById('start');
    const againButton = document.getElementById('again');
    const titleButton = document.getElementById('title');
    const fullscreenButton = document.getElementById('fullscreen');
    const touchPanel = document.getElementById('touch');
    const status = document.getElementById('status');
    const logBox = document.getElementById('log');
    const notice = document.getElementById('notice');
    const watchPanel = document.getElementById('watch');
    const watchState = document.getElementById('watch-state');
    const watchList = document.getElementById('watch-list');

    const query = new URLSearchParams(location.search);
    // The names the page's address may hold (queryProblem says what each is for).
    const kQueryNames = ['demo', 'virtual', 'cpu', 'classic', 'log', 'audiobuffer', 'touch', 'watch', 'lobby'];
    // Phones and tablets: the on-screen controls play fighter 1, and the computer fighter 2 unless
    // the address asks for another match. ?touch shows them on any screen.
    const touchScreen = query.has('touch') || navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;

    // What the page saw, for the player's curiosity and for the browser tests.
    const tarn = (window.tarn = {
        args: programArguments(query),
        queryProblem: queryProblem(query),
        touchScreen,
        hashes: [], // "N HASH" lines of a virtual-time run, in order
        log: [],
        framesShown: 0,
        exitCode: null,
        running: false,
        runs: 0, // programs started since the page opened (Play again starts another)
        settingsSaved: 0, // times the settings folder was written to the browser's storage
        touchBits: 0, // the on-screen controls held, as pad bits
        // performance.now() at the click, when the program was ready, at the first frame shown
        // and at its end: what the page costs a player, for scripts/bench-web.sh.
        times: { click: null, ready: null, firstFrame: null, exit: null },
        watch: watchRecord(),
    });

    // What the page did while watching a lobby match, for the tests: the match's line, the
    // matches listed, the messages the game took, whether it caught up, and why watching ended
    // (null while it goes on, "" when it simply stopped).
    function watchRecord() {
        return { match: null, listed: null, offered: 0, caughtUp: false, ended: null };
    }

    // The query chooses what to play: ?demo watches the recorded match, ?virtual runs in virtual
    // time like the desktop's --headless (and logs each frame's hash), ?cpu=N passes --cpu N on to
    // the program for the computer opponent, ?classic plays the two-player match at once. Without
    // any of them the page opens on the title and its menus, or on a touch screen on a match
    // against the computer, which needs no menu keys. ?watch=CODE watches the newest match of the
    // room in the lobby (the page fetches it; the program is told the room), ?watch alone lists
    // the matches to choose from, and ?lobby=ws://... names the lobby in place of the page's
    // tarnholme-lobby.json.
    function programArguments(query) {
        const args = ['--data', '/data'];
        if (query.has('demo')) args.push('--demo');
        if (query.has('virtual')) args.push('--headless', '--frame-hashes', '/dev/stdout');
        if (query.has('cpu')) args.push('--cpu', query.get('cpu') || '1');
        if (query.get('watch')) args.push('--watch', roomPublicPart(query.get('watch')));
        const matchAsked = ['demo', 'virtual', 'cpu', 'classic', 'watch'].some((name) => query.has(name));
        if (!matchAsked) args.push(...(touchScreen ? ['--cpu', '2'] : ['--menu']));
        return args;
    }

    // The page checks its address itself: a name it does not know, or a value the program would
    // refuse, is told in the page's words before anything loads.
    function queryProblem(query) {
        const modes = 'cpu=2 plays the computer, classic two players at once, demo shows the recorded match';
        for (const name of query.keys())
            if (!kQueryNames.includes(name)) return `This page has no “${name}” in its address (${modes}).`;
        const cpu = query.get('cpu');
        if (cpu && !['1', '2', 'both'].includes(cpu))
            return `The computer can play fighter 1, fighter 2 or both (cpu=1, cpu=2, cpu=both), not “${cpu}”.`;
        const watch = query.get('watch');
        if (watch && !roomPublicPart(watch))
            return `A room code is four letters or digits, a dash and three more (watch=K7QF-2MX), not “${watch}”.`;
        if (watch !== null && ['demo', 'cpu', 'classic'].some((name) => query.has(name)))
            return 'Watching a lobby match plays nothing else: leave demo, cpu and classic out of the address.';
        const lobby = query.get('lobby');
        if (lobby !== null && !isLobbyAddress(lobby))
            return `The lobby is a WebSocket address (lobby=ws://127.0.0.1:4223), not “${lobby}”.`;
        const frames = query.get('audiobuffer');
        if (frames !== null && !(/^\d+$/.test(frames) && Number(frames) >= 512 && Number(frames) <= 32768))
            return `The sound buffer is 512 to 32768 frames (audiobuffer=4096), not “${frames}”.`;
        return null;
    }

    // The room a code names, by its public part: "k7qf-2mx", "K7QF2MX" and "K7QF" all name room K7QF;
    // null for what is no code (the letters of net/lobby/room_code.h: no 0 O 1 I L U).
    function roomPublicPart(text) {
        const letters = String(text).toUpperCase().replace('-', '');
        return /^[2-9A-HJKMNP-TV-Z]{4}([2-9A-HJKMNP-TV-Z]{3})?$/.test(letters) ? letters.slice(0, 4) : null;
    }
    function isLobbyAddress(text) {
        return /^wss?:\/\/[^\s/]+/.test(text);
    }

    // The sound's counters, read from the ring the worklet shares with the program: render quanta
    // played, quanta lost (the ring ran dry), and the loudest sample so far (0..1).
    let ringCounters = null;
    const counter = (index) => (ringCounters ? Atomics.load(ringCounters, index) : 0);
    Object.defineProperties(tarn, {
        audioCallbacks: { get: () => counter(2), enumerable: true },
        audioLost: { get: () => counter(3), enumerable: true },
        audioPeak: { get: () => counter(4) / 32768, enumerable: true },
        fullscreen: { get: () => document.fullscreenElement === stage, enumerable: true },
    });

    const hashLine = /^\d+ [0-9a-f]{16}$/;
    function print(line) {
        if (hashLine.test(line)) {
            tarn.hashes.push(line);
            return;
        }
        say(line);
    }
    // The program's lines go to the console and, with ?log, to the box under the game.
    function say(line) {
        tarn.log.push(line);
        console.log(line);
        logBox.textContent += line + '\n';
        logBox.scrollTop = logBox.scrollHeight;
    }
    logBox.hidden = !query.has('log');

    function showStatus(text, problem = false) {
        status.textContent = text;
        status.classList.toggle('problem', problem);
    }
    // A problem over the picture, where the viewer looks (watching that cannot start or has ended).
    function showNotice(text) {
        notice.textContent = text;
        notice.hidden = !text;
    }

    // The picture keeps its 4:3 shape (320 x 200 pixels shown as 320 x 240): a whole multiple
    // where the window has room for two or more, as large as fits on smaller screens. Room is kept
    // for the page's title and buttons, and for the touch controls under a picture taller than wide.
    function fitScreen() {
        const full = document.fullscreenElement === stage;
        const portrait = innerHeight > innerWidth;
        const touchRoom = touchScreen && portrait ? 190 : 0;
        const width = full ? innerWidth : innerWidth - 24;
        const height = (full ? innerHeight : innerHeight - 190) - touchRoom;
        const fit = Math.min(width / 320, height / 240);
        const scale = fit >= 2 ? Math.floor(fit) : Math.max(0.5, fit);
        for (const picture of [screen, still]) {
            picture.style.width = Math.round(320 * scale) + 'px';
            picture.style.height = Math.round(240 * scale) + 'px';
        }
    }
    window.addEventListener('resize', fitScreen);
    document.addEventListener('fullscreenchange', fitScreen);
    fitScreen();

    // The button and F11 fill the screen with the picture (and the touch controls), not the page.
    function switchFullscreen() {
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        else stage.requestFullscreen().catch((error) => showStatus('The browser refused full screen: ' + error.message, true));
    }
    fullscreenButton.addEventListener('click', switchFullscreen);
    if (!document.fullscreenEnabled) fullscreenButton.hidden = true;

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
        if (++tarn.framesShown === 1) {
            tarn.times.firstFrame = performance.now();
            still.hidden = true;
            screen.hidden = false;
        }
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
    // The touch controls are fighter 1's pad as well.
    function pollPads() {
        const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).filter(Boolean) : [];
        for (let slot = 0; slot < 2; ++slot) {
            const bits = (pads[slot] ? padBits(pads[slot]) : 0) | (slot === 0 ? tarn.touchBits : 0);
            Module._tarn_web_pad(slot, bits);
        }
    }

    function animationFrame() {
        if (ready && tarn.running) {
            showNewestFrame();
            pollPads();
        }
        requestAnimationFrame(animationFrame);
    }

    // Each finger holds the control under it, wherever it slid since it touched: walking and
    // attacking are held at once with two thumbs.
    const touchButtons = Array.from(touchPanel.querySelectorAll('button'));
    function readTouches(event) {
        event.preventDefault();
        let bits = 0;
        for (const touch of event.touches) {
            const under = document.elementFromPoint(touch.clientX, touch.clientY);
            if (under && under.dataset.bits && touchPanel.contains(under)) bits |= Number(under.dataset.bits);
        }
        tarn.touchBits = bits;
        for (const button of touchButtons) button.classList.toggle('held', (bits & Number(button.dataset.bits)) !== 0);
    }
    for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
        touchPanel.addEventListener(type, readTouches, { passive: false });
    touchPanel.hidden = !touchScreen;
    stage.classList.toggle('touching', touchScreen);

    // The browser keeps its own keys: reload (F5, Ctrl+R), developer tools (F12) and every
    // shortcut with Ctrl, Alt or the system key. F11 fills the screen with the game. The other
    // keys go to the program, and the browser is kept from acting on those it uses.
    function browserKey(event) {
        const modifier = /^(Control|Alt|Meta|Shift)/.test(event.code);
        return event.code === 'F5' || event.code === 'F12' || (!modifier && (event.ctrlKey || event.altKey || event.metaKey));
    }
    function key(event, down) {
        if (event.code === 'F11' && !browserKey(event)) {
            event.preventDefault();
            if (down && !event.repeat) switchFullscreen();
            return;
        }
        if (!ready || !tarn.running || (down && browserKey(event))) return;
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
    // The program calls this (on the page's thread) once its sound device is open; a program
    // started again brings a ring of its own.
    function connectRing(counters, samples) {
        if (!worklet) return;
        const buffer = Module.HEAPU8.buffer;
        ringCounters = new Int32Array(buffer, counters, 6);
        worklet.port.postMessage({ buffer, counters, samples });
    }

    // The settings folder the program reads ($HOME/.config/tarnholme, HOME being the runtime's)
    // lives in the browser's IndexedDB: read back before main() starts, and written back each time
    // the program saves there.
    const kSettingsDir = '/home/web_user/.config/tarnholme';
    function keepSettings() {
        const fs = Module.FS;
        fs.mkdirTree(kSettingsDir);
        fs.mount(fs.filesystems.IDBFS, {}, kSettingsDir);
        Module.addRunDependency('settings');
        fs.syncfs(true, (error) => {
            if (error) say('tarnholme: the settings kept in this browser cannot be read (' + error + ')');
            Module.removeRunDependency('settings');
        });
        let saving = false, again = false;
        const save = () => {
            if (saving) {
                again = true;
                return;
            }
            saving = true;
            fs.syncfs(false, (error) => {
                saving = false;
                if (error) say('tarnholme: the settings cannot be kept in this browser (' + error + ')');
                else ++tarn.settingsSaved;
                if (again) {
                    again = false;
                    save();
                }
            });
        };
        // The program writes its settings as a new file renamed over the old one: the rename is
        // when the folder holds something new to keep.
        const rename = fs.rename;
        fs.rename = function (from, to) {
            const result = rename.apply(this, arguments);
            if (typeof to === 'string' && to.startsWith(kSettingsDir + '/')) save();
            return result;
        };
    }

    function loadScript(src) {
        return new Promise((resolve, reject) => {
            const script = document.createElement('script');
            script.src = src;
            script.onload = () => {
                script.remove();
                resolve();
            };
            script.onerror = () => reject(new Error('cannot load ' + src));
            document.body.appendChild(script);
        });
    }

    function playingText(args) {
        if (watching) return `Watching ${tarn.watch.match}. Escape stops watching.`;
        if (args.includes('--headless')) return 'Virtual time: as fast as the machine goes, without sound; frame hashes in tarn.hashes';
        if (args.includes('--demo')) return 'The demo: a recorded match. Escape ends it.';
        if (args.includes('--menu')) return 'Arrows and Enter choose, Escape goes back.';
        if (touchScreen) return 'Fighter 1 is yours: the d-pad walks, jumps and crouches, A and B attack.';
        return 'Fight! Escape leaves the match.';
    }

    // One run of the program with `args`; Play again and Back to the title start another in the
    // same page (the browser has had its click for the sound).
    async function runProgram(args) {
        ++tarn.runs;
        tarn.exitCode = null;
        tarn.framesShown = 0;
        ready = false;
        image = null;
        againButton.hidden = titleButton.hidden = true;
        showStatus('Loading…');
        window.Module = {
            arguments: args,
            print,
            printErr: print,
            preRun: [keepSettings],
            // The program asks this on its start: 0 means no sound device.
            tarnAudioRate: () => (audio ? audio.sampleRate : 0),
            tarnAudioRing: connectRing,
            // The frames the program keeps ahead of the audio thread, 0 for its default.
            tarnAudioFrames: () => Number(query.get('audiobuffer')) || 0,
            onRuntimeInitialized() {
                sizePtr = Module._malloc(8);
                tarn.times.ready = performance.now();
                ready = true;
                tarn.running = true;
                showStatus(playingText(args));
                if (watching) followInto(watching, Module);
            },
            onExit(code) {
                tarn.times.exit = performance.now();
                tarn.exitCode = code;
                tarn.running = false;
                stopWatching();
                afterTheProgram(code);
            },
            onAbort(what) {
                tarn.running = false;
                stopWatching();
                afterTheProgram(null, what);
            },
        };
        // The runtime's script runs again in the same window for another program; its globals are
        // `var`s that keep their values, and one left true ("the program has been run") would keep
        // the new program from starting.
        window.calledRun = undefined;
        try {
            await loadScript('tarnholme-data.js');
            await loadScript('tarnholme.js');
        } catch (error) {
            showStatus('The game could not be loaded (' + error.message + '); check the connection and reload the page.', true);
        }
    }

    // The game's own word on why watching stopped, for a match the page had no reason to refuse:
    // what the game refused (another version, other data, a message out of its place) it says in
    // its last line.
    function gameWatchReason(code) {
        const prefix = 'tarnholme: watching ends: ';
        const ends = tarn.log.findLast((line) => line.startsWith(prefix));
        if (ends) return ends.slice(prefix.length);
        return code !== 0 && tarn.log.length ? tarn.log.at(-1).replace(/^tarnholme: /, '') : null;
    }

    function afterTheProgram(code, abortReason) {
        if (tarn.args.includes('--watch') && !tarn.watch.ended) {
            const reason = gameWatchReason(code);
            if (reason) {
                tarn.watch.ended = reason;
                showNotice(`Watching ended: ${reason}.`);
            }
        }
        if (tarn.watch.ended) showStatus(`Watching ended: ${tarn.watch.ended}.`, true);
        else if (code === 0) showStatus(tarn.args.includes('--menu') ? 'You left the game.' : 'The match is over.');
        else showStatus(`The game stopped: ${abortReason || 'exit code ' + code} (open the page with ?log for its messages).`, true);
        againButton.hidden = false;
        titleButton.hidden = touchScreen;
        againButton.focus();
    }

    // Watching a lobby match. The page is the lobby's client (tarnholme-watch.js, loaded when first
    // needed): it finds the match, starts the program with --watch, and hands the program each
    // message whose signature checks; the program plays what it is handed. `watching` is the
    // match being watched, with the lobby's connection: { client, lobby, match, follower }.
    let watching = null;
    let watchClient = null;
    function loadWatchClient() {
        watchClient ??= loadScript('tarnholme-watch.js').then(() => window.tarnWatch);
        return watchClient.catch((error) => {
            watchClient = null;
            throw error;
        });
    }
    async function lobbyAddress() {
        if (query.has('lobby')) return query.get('lobby');
        const response = await fetch('tarnholme-lobby.json', { cache: 'no-cache' });
        const address = response.ok ? (await response.json()).lobby : null;
        if (typeof address !== 'string' || !isLobbyAddress(address))
            throw new Error("the page's tarnholme-lobby.json gives no WebSocket address for the lobby");
        return address;
    }
    async function openLobby() {
        const client = await loadWatchClient();
        return { client, lobby: await client.connectLobby(await lobbyAddress()) };
    }

    // The list over the picture: the lobby's matches, newest first, each with a button that watches it.
    async function showMatches() {
        watchPanel.hidden = false;
        watchList.replaceChildren();
        watchState.textContent = 'Asking the lobby…';
        watchState.classList.remove('problem');
        let opened = null;
        try {
            opened = await openLobby();
            const matches = await opened.client.listMatches(opened.lobby);
            tarn.watch.listed = matches.map((match) => opened.client.describeMatch(match));
            watchState.textContent = matches.length ? 'Newest first:' : 'The lobby keeps no match just now.';
            for (const match of matches) {
                const item = document.createElement('li');
                const button = document.createElement('button');
                button.type = 'button';
                button.textContent = 'Watch';
                button.addEventListener('click', () => start({ publicPart: match.publicPart, match }));
                item.append(button, ' ' + opened.client.describeMatch(match));
                watchList.append(item);
            }
        } catch (error) {
            tarn.watch.listed = [];
            watchState.textContent = `The matches cannot be listed: ${error.message}.`;
            watchState.classList.add('problem');
        } finally {
            opened?.lobby.close();
        }
    }

    // Finds the match (the one chosen from the list, or the room's newest) and starts the program on it.
    async function watchRoom({ publicPart, match = null }) {
        watchPanel.hidden = true;
        showNotice('');
        tarn.watch = watchRecord();
        query.set('watch', publicPart);
        history.replaceState(null, '', '?' + query.toString().replace(/=(&|$)/g, '$1'));
        tarn.args = programArguments(query);
        showStatus(`Looking for room ${publicPart}'s match in the lobby…`);
        let opened = null;
        try {
            opened = await openLobby();
            match ??= (await opened.client.listMatches(opened.lobby, publicPart))[0];
            if (!match) throw new Error(`no match of room ${publicPart} is kept in the lobby`);
        } catch (error) {
            opened?.lobby.close();
            tarn.watch.ended = error.message;
            showNotice(`Cannot watch: ${error.message}.`);
            showStatus(`Cannot watch: ${error.message}.`, true);
            againButton.hidden = false;
            return;
        }
        tarn.watch.match = opened.client.describeMatch(match);
        watching = { ...opened, match, follower: null };
        await runProgram(tarn.args);
    }

    // Offers the match's messages to the program in `module` as the lobby hands them over; a full
    // inbox is offered to again shortly, so the lobby is read no faster than the game plays.
    function followInto(target, module) {
        const buffer = module._malloc(target.client.kMessageMax);
        const live = () => tarn.running && watching === target;
        target.follower = target.client.followMatch(target.lobby, target.match, {
            async offer(bytes) {
                module.HEAPU8.set(bytes, buffer);
                while (!module._tarn_web_watch_offer(buffer, bytes.length)) {
                    if (!live()) return;
                    await new Promise((resolve) => setTimeout(resolve, 15));
                }
                ++tarn.watch.offered;
            },
            caughtUp() {
                if (live()) module._tarn_web_watch_caught_up();
                tarn.watch.caughtUp = true;
            },
            close(reason) {
                if (live()) module.ccall('tarn_web_watch_close', null, ['string'], [reason]);
                target.lobby.close();
                if (watching === target) {
                    tarn.watch.ended = reason;
                    if (reason) {
                        showNotice(`Watching ended: ${reason}.`);
                        showStatus(`Watching ended: ${reason}.`, true);
                    }
                }
            },
        });
    }

    function stopWatching() {
        if (!watching) return;
        const ended = watching;
        watching = null;
        if (ended.follower) ended.follower.stop();
        else ended.lobby.close();
    }

    // Start, and a match chosen from the lobby's list: the click lets the page play sound.
    async function start(watchTarget = null) {
        tarn.times.click = performance.now();
        startButton.hidden = true;
        if (!window.crossOriginIsolated) {
            showStatus('This page needs to be served with cross-origin isolation (scripts/web.sh --serve).', true);
            return;
        }
        if (!audio) await startAudio();
        screen.focus();
        const room = query.get('watch');
        if (watchTarget || room) await watchRoom(watchTarget ?? { publicPart: roomPublicPart(room) });
        else await runProgram(tarn.args);
    }

    if (tarn.queryProblem) {
        showStatus(tarn.queryProblem, true);
        startButton.disabled = true;
    }
    // Installed, or opened once before, the page plays without a network: the service worker
    // keeps this build's files (tarnholme-offline.js).
    if ('serviceWorker' in navigator)
        navigator.serviceWorker.register('tarnholme-offline.js').catch((error) => say('tarnholme: playing online only (' + error.message + ')'));

    startButton.addEventListener('click', () => start());
    againButton.addEventListener('click', () => (query.get('watch') ? start() : runProgram(tarn.args)));
    titleButton.addEventListener('click', () => {
        tarn.args = ['--data', '/data', '--menu'];
        for (const name of [...query.keys()]) query.delete(name);
        history.replaceState(null, '', location.pathname);
        showNotice('');
        runProgram(tarn.args);
    });
    // ?watch alone: the lobby's matches, to choose one from (or a room code to type).
    document.getElementById('watch-refresh').addEventListener('click', showMatches);
    document.getElementById('watch-code').addEventListener('submit', (event) => {
        event.preventDefault();
        const typed = document.getElementById('watch-room').value.trim();
        const publicPart = roomPublicPart(typed);
        if (publicPart) start({ publicPart });
        else {
            watchState.textContent = `A room code is four letters or digits, a dash and three more, not “${typed}”.`;
            watchState.classList.add('problem');
        }
    });
    if (query.has('watch') && !query.get('watch') && !tarn.queryProblem) {
        startButton.hidden = true;
        showStatus('Choose a match to watch, or type the room code you were given.');
        showMatches();
    }
    requestAnimationFrame(animationFrame);
})();
