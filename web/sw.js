// The page's service worker: keeps this build's files in a cache named after
// their contents and serves them from there first, so the game plays without
// a network. A new build installs beside the old one, takes over at once and
// removes the old cache. Written into the page's folder by make-offline.js,
// which fills in the version, the files and each file's SHA-256.
// Every file is checked against its SHA-256 before it is kept and again
// before it is served from the cache: a damaged or changed copy is fetched
// afresh (and kept again once it checks out), so a bad offline copy mends
// itself at the next load with a network.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const SUMS = @SUMS@;
const PREFIX = 'fathomdrift-';
const CACHE = PREFIX + VERSION;

async function sumOf(response) {
  const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// The file from the network, past the browser's own cache (a stale copy
// must not enter this one), and only when it is this build's.
async function fetchChecked(key) {
  for (const mode of ['no-cache', 'reload']) {
    const response = await fetch(new Request(key, { cache: mode }));
    if (response.ok && await sumOf(response) === SUMS[key]) return response;
  }
  throw new Error(`${key} from the network is not this build's`);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const responses = await Promise.all(FILES.map(fetchChecked));
    await Promise.all(FILES.map((key, i) => cache.put(key, responses[i])));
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
    const href = new URL(key, scope).href;
    const found = await cache.match(href, { ignoreSearch: true });
    if (found && await sumOf(found) === SUMS[key]) return found;
    // Missing or damaged: from the network, kept again when it checks out.
    if (found) await cache.delete(href, { ignoreSearch: true });
    try {
      const fresh = await fetchChecked(key);
      await cache.put(href, fresh.clone());
      return fresh;
    } catch (error) {
      return fetch(request);
    }
  })());
});
