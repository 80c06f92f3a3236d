// Keeps the site's files so that a page loaded once starts without the
// network, and from its cache at once after that. VERSION is a hash of all
// the files, written in by scripts/build-web: a new build is a new worker
// with a cache of its own, filled whole before it takes over. A page gets
// every file from the build that gave it its page, never a mix of two.
const VERSION = '@VERSION@';
const FILES = ['./', 'main_windows.js', 'main_windows.wasm', 'main_windows.data', 'manifest.webmanifest',
  'icons/favicon-32.png', 'icons/apple-touch-icon.png', 'icons/icon-192.png', 'icons/icon-512.png',
  'icons/maskable-512.png'];
// The pages this worker gave their page, by client id.
const served = new Set();

self.addEventListener('install', (event) => {
  // Takes over as soon as the whole build is in its cache.
  self.skipWaiting();
  event.waitUntil(
    caches.open(VERSION).then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })))),
  );
});

// The build before this one stays while a page of it may still be loading;
// older ones go.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys().then((names) => {
      const others = names.filter((name) => name !== VERSION);
      return Promise.all(others.slice(0, -1).map((name) => caches.delete(name)));
    }),
  );
});

function kept(request, clientId) {
  if (request.mode === 'navigate' || served.has(clientId)) {
    return caches.open(VERSION).then((cache) => cache.match(request, { ignoreSearch: true }));
  }
  // A page the worker before this one gave: the oldest cache is its build.
  return caches.match(request, { ignoreSearch: true });
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  if (event.request.mode === 'navigate') served.add(event.resultingClientId);
  event.respondWith(kept(event.request, event.clientId).then((file) => file || fetch(event.request)));
});
