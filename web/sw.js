// Keeps the site's files so that a page loaded once starts at once, and
// without the network. Workbox's precache holds every file of one build, each
// checked against its integrity hash in the manifest the build writes in here
// (scripts/build-web): a new build is a new worker, which installs only once
// every file of it has come whole and right; anything else (no network, an
// error status, a cut or older file) leaves the kept build in use. Each
// build's cache is named by the build and by the site's path, so that two
// apps on one origin keep their own.
importScripts(
  '@WORKBOX@/workbox-core.prod.js',
  '@WORKBOX@/workbox-routing.prod.js',
  '@WORKBOX@/workbox-strategies.prod.js',
  '@WORKBOX@/workbox-precaching.prod.js',
);
const { core, precaching } = self.workbox;

// A hash of the manifest, written by the build.
const BUILD = '@BUILD@';
core.setCacheNameDetails({ prefix: 'main_windows', precache: `precache-${BUILD}` });
const OWN_CACHE = core.cacheNames.precache;
const IS_BUILD_CACHE = (name) => name.startsWith('main_windows-precache-') && name.endsWith(`-${self.registration.scope}`);

// The caches of the worker before Workbox, named by a bare build hash, that
// hold this site's path.
async function cachesBeforeWorkbox() {
  const names = (await caches.keys()).filter((name) => /^[0-9a-f]{16}$/.test(name));
  const build = new URL('build.json', self.registration.scope);
  const ours = await Promise.all(names.map(async (name) => (await (await caches.open(name)).match(build)) !== undefined));
  return names.filter((name, at) => ours[at]);
}

// That worker left no page that waits for a new one: this one takes over as
// soon as it is whole. Once live, a build drops the other builds of its path.
self.addEventListener('install', (event) => {
  event.waitUntil(cachesBeforeWorkbox().then((names) => names.length > 0 && self.skipWaiting()));
});
self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      const others = (await caches.keys()).filter((name) => IS_BUILD_CACHE(name) && name !== OWN_CACHE);
      await Promise.all([...others, ...(await cachesBeforeWorkbox())].map((name) => caches.delete(name)));
    })(),
  );
});

// A waiting build tells the live one its cache.
self.addEventListener('message', (event) => {
  if (event.data?.type === 'CACHE') event.ports[0].postMessage(OWN_CACHE);
  if (event.data?.type === 'SKIP_WAITING') self.skipWaiting();
});

// Undefined if it does not say in time: a worker that never answers must not
// hold the page up, which then comes from the kept build. A deploy may give
// it longer in this line, as the tests' copies of the site do, for a loaded
// machine on which a new worker can take seconds to start.
const CACHE_ANSWER_MS = 1500;
function cacheOf(worker) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => resolve(event.data);
    worker.postMessage({ type: 'CACHE' }, [channel.port2]);
    setTimeout(resolve, CACHE_ANSWER_MS);
  });
}

// The cache of each page that this worker gives another build than its own.
const buildOf = new Map();

// The page that a navigation puts a new one in place of (a reload, or
// another address in the same tab), if any. Neither Chromium nor Firefox
// sets replacesClientId; Chromium gives that page as the navigation's
// clientId, and a new tab or window gets none. Firefox gives neither, and
// then the page with the focus, at the address asked for, is taken for it:
// a reload comes from the page the user is on, and a new tab or window
// takes the focus from the page it opens beside. Only a tab opened in the
// background at the focused page's very address is taken for its reload.
function replacedPage(event, pages) {
  const named = event.replacesClientId || event.clientId;
  return named || pages.find((page) => page.focused && page.url === event.request.url)?.id;
}

// A new build, installed whole, waits while pages of the one before are
// open. A page that opens or reloads when no other one is open comes from
// it, and so do all its files; the new build goes live when this worker has
// nothing left to do. The page that the navigation replaces does not count,
// nor the one it makes, which Firefox lists for a window that a page opens.
async function pageOfNewBuild(event, waiting) {
  const pages = await self.clients.matchAll({ type: 'window' });
  const replaced = replacedPage(event, pages);
  if (pages.some((page) => page.id !== replaced && page.id !== event.resultingClientId)) return undefined;
  const cache = await cacheOf(waiting);
  if (!cache) return undefined;
  const page = await (await caches.open(cache)).match(new URL('index.html', self.registration.scope), { ignoreSearch: true });
  if (!page) return undefined;
  buildOf.set(event.resultingClientId, cache);
  waiting.postMessage({ type: 'SKIP_WAITING' });
  return page;
}

async function fromBuild(cache, request) {
  return (await (await caches.open(cache)).match(request, { ignoreSearch: true })) ?? fetch(request);
}

function isPage(url) {
  const plain = new URL(url);
  plain.search = '';
  return ['', 'index.html'].some((name) => new URL(name, self.registration.scope).href === plain.href);
}

// Ahead of the precache's own route, which gives this build.
self.addEventListener('fetch', (event) => {
  const { request } = event;
  const cache = buildOf.get(event.clientId);
  const waiting = self.registration.waiting;
  if (cache) {
    event.stopImmediatePropagation();
    event.respondWith(fromBuild(cache, request));
  } else if (request.mode === 'navigate' && waiting && isPage(request.url)) {
    event.stopImmediatePropagation();
    event.respondWith(
      (async () => (await pageOfNewBuild(event, waiting)) ?? (await precaching.matchPrecache('index.html')) ?? fetch(request))(),
    );
  }
});

precaching.precacheAndRoute(self.__WB_MANIFEST, { directoryIndex: 'index.html' });
