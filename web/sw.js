// Floorclaim's service worker: keeps every file of one build, so that after one visit the game starts with
// the network off. The build writes the version (made from the files' contents) and the list of files.
//
// install: fetch and keep the build's files under a cache named for the version, then take over at once.
// activate: drop the caches of other versions, then control the open pages.
// fetch: a file of the page's origin from the cache (the address without its query); anything else, or a
// file that is not kept, from the network.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'floorclaim-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('floorclaim-') && n !== CACHE)
        .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((kept) => kept || fetch(request)));
});
