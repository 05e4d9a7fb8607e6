// The page's service worker: keeps this build's files in a cache named after
// their contents and serves them from there first, so the game plays without
// a network. A new build installs beside the old one, takes over at once and
// removes the old cache. Written into the page's folder by make-offline.js,
// which fills in the version and the files.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const PREFIX = 'fathomdrift-';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's own cache: a stale copy must not enter this one.
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((name) => name.startsWith(PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name)));
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'version' && event.source)
    event.source.postMessage({ version: VERSION });
});

const scope = new URL(self.registration.scope);

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  let key;
  if (request.mode === 'navigate') key = './';
  else {
    const name = url.pathname.substring(scope.pathname.length);
    if (!FILES.includes(name)) return;
    key = name;
  }
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const found = await cache.match(new URL(key, scope).href, { ignoreSearch: true });
    return found || fetch(request);
  })());
});
