// Keeps the site's files so that a page loaded once starts without the
// network. Each build is a cache of its own, named by the version in
// build.json (a hash of the build's files, written by scripts/build-web): a
// page asks for build.json as it opens, takes a new build whole when there is
// one, and gets every file from the build that gave it its page, never a mix.
// The worker itself stays the same from build to build.
const FILES = ['./', 'main_windows.js', 'main_windows.wasm', 'main_windows.data', 'manifest.webmanifest',
  'icons/favicon-32.png', 'icons/apple-touch-icon.png', 'icons/icon-192.png', 'icons/icon-512.png',
  'icons/maskable-512.png'];
// A network that neither answers nor fails is taken as none after this.
const ASK_MS = 3000;
// The build each page came from, by client id.
const buildOf = new Map();

// The newest build that is kept whole: build.json goes in last.
async function newestKept() {
  const names = await caches.keys();
  for (const name of names.reverse()) {
    if (await (await caches.open(name)).match('build.json')) return name;
  }
  return undefined;
}

async function askBuild() {
  try {
    const response = await fetch('build.json', { cache: 'no-cache', signal: AbortSignal.timeout(ASK_MS) });
    if (response.ok) return { version: (await response.clone().json()).version, response };
  } catch {
    // offline: the newest build kept
  }
  return undefined;
}

// The build to open a page from: the server's, kept whole first if it is
// new, or the newest kept when the server cannot be asked.
async function currentBuild() {
  const latest = await askBuild();
  if (!latest) return newestKept();
  const cache = await caches.open(latest.version);
  if (!(await cache.match('build.json'))) {
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })));
    await cache.put('build.json', latest.response);
    // The build before stays for a page of it that is still open.
    const names = await caches.keys();
    await Promise.all(names.filter((name) => name !== latest.version).slice(0, -1).map((name) => caches.delete(name)));
  }
  return latest.version;
}

async function fromBuild(version, request) {
  const kept = version && (await (await caches.open(version)).match(request, { ignoreSearch: true }));
  return kept || fetch(request);
}

self.addEventListener('install', (event) => {
  event.waitUntil(currentBuild().then(() => self.skipWaiting()));
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(
      currentBuild().then((version) => {
        if (version) buildOf.set(event.resultingClientId, version);
        return fromBuild(version, request);
      }),
    );
    return;
  }
  event.respondWith((async () => fromBuild(buildOf.get(event.clientId) ?? (await newestKept()), request))());
});
