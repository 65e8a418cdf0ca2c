// tarnholme-offline.js -- the page's service worker: keeps every file of one build in a cache named
// after that build, so that the game starts without a network once it has been opened. scripts/web.sh
// writes the build's version and file list in place of the two markers below.
'use strict';

const kVersion = '@VERSION@';
const kFiles = [@FILES@];
const kCache = 'tarnholme-' + kVersion;

// The files come through the browser's cache, which asks the server whether each is still the
// same, so that a first visit downloads the game once. A new build's worker takes over at once:
// the files it caches are complete and consistent, and a page already running keeps the program
// it loaded.
self.addEventListener('install', (event) => {
    event.waitUntil(
        caches
            .open(kCache)
            .then((cache) => cache.addAll(kFiles))
            .then(() => self.skipWaiting()),
    );
});

// The caches of other builds go once this one is in charge.
self.addEventListener('activate', (event) => {
    event.waitUntil(
        caches
            .keys()
            .then((names) => Promise.all(names.filter((name) => name.startsWith('tarnholme-') && name !== kCache).map((name) => caches.delete(name))))
            .then(() => self.clients.claim()),
    );
});

// The page at any address (?cpu=2, ?demo, ...) is the one cached page; the other files are the
// build's own. Whatever this build does not hold goes to the network.
self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    const cached = request.mode === 'navigate' ? caches.match('./', { cacheName: kCache }) : caches.match(request, { cacheName: kCache, ignoreSearch: true });
    event.respondWith(cached.then((response) => response || fetch(request)));
});
