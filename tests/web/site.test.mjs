// The site as it is deployed: what the server sends, the service worker's
// offline start, its warm start, and its updates to new builds, whole and
// broken, the manifest, loading on a slow network. Chromium over the
// DevTools protocol, as page.test.mjs.
//
//   MW_WEB_URL      the site as built, with update/, a copy the tests deploy
//                   new builds over, and build-B/ and build-C/, such builds
//   MW_WEB_OTHER_URL a second server, of the site's copy; the first lets
//                   its pages fetch the files, it lets no other origin's
//   MW_WEB_SITE     the folder served there
//   MW_CHECK_FRAME  the desktop build's check_frame
//   MW_WEB_OUT      a folder for the screenshots
//   MW_WEB_PROFILE  a folder of this run's own for the browsers' profiles
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs/promises';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { PredefinedNetworkConditions } from 'puppeteer-core';

import { launchBrowser, shootCanvas, SLOW_MS, STATE_MS, waitForState, within } from './browser.mjs';
import { assertBuild, checkedBuild, copySite, recordWasmBuild, upload, workerActive } from './builds.mjs';
import { startProxy } from './proxy.mjs';

const BASE = process.env.MW_WEB_URL;
const OTHER = process.env.MW_WEB_OTHER_URL;
const SITE = process.env.MW_WEB_SITE;
const OUT = process.env.MW_WEB_OUT;
const PIXEL_7 = {
  viewport: { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
  userAgent:
    'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
};

let browser;
before(async () => {
  assert.ok(BASE && OTHER && SITE && OUT && process.env.MW_CHECK_FRAME,
    'MW_WEB_URL, MW_WEB_OTHER_URL, MW_WEB_SITE, MW_WEB_OUT and MW_CHECK_FRAME must be set');
  browser = await launchBrowser(path.join(process.env.MW_WEB_PROFILE, 'site'));
});
after(() => browser?.close());

function get(file, headers) {
  return new Promise((resolve, reject) => {
    const request = http.get(new URL(file, BASE), { headers, timeout: STATE_MS }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on('timeout', () => request.destroy(new Error(`${file}: no answer in ${STATE_MS} ms`)));
    request.on('error', reject);
  });
}

const SERVED = [
  ['', 'index.html', 'text/html'],
  ['main_windows.js', 'main_windows.js', 'application/javascript'],
  ['main_windows.wasm', 'main_windows.wasm', 'application/wasm'],
  ['main_windows.data', 'main_windows.data', 'application/octet-stream'],
  ['manifest.webmanifest', 'manifest.webmanifest', 'application/manifest+json'],
  ['page.js', 'page.js', 'application/javascript'],
  ['page.css', 'page.css', 'text/css'],
  ['sw.js', 'sw.js', 'application/javascript'],
];
const ENCODINGS = [
  ['br', '.br'],
  ['gzip', '.gz'],
  [undefined, ''],
];

test('the server sends each file as its brotli or gzip twin when asked, with its type, a cache policy, nosniff and a CSP', within(2 * SERVED.length * ENCODINGS.length), async (t) => {
  for (const [url, file, type] of SERVED) {
    for (const [encoding, twin] of ENCODINGS) {
      await t.test(`${file}, ${encoding ?? 'uncompressed'}`, within(2), async () => {
        const headers = encoding ? { 'Accept-Encoding': encoding } : {};
        const sent = await get(url, headers);
        assert.equal(sent.status, 200);
        assert.ok(sent.body.equals(await fs.readFile(path.join(SITE, file + twin))), `the bytes of ${file}${twin}`);
        assert.equal(sent.headers['content-encoding'], encoding);
        assert.equal(sent.headers['content-type'].split(';')[0], type);
        assert.equal(sent.headers['cache-control'], 'no-cache');
        assert.equal(sent.headers['x-content-type-options'], 'nosniff');
        const policy = sent.headers['content-security-policy'] ?? '';
        assert.match(policy, /script-src 'self' 'wasm-unsafe-eval'/, 'the Content-Security-Policy');
        assert.doesNotMatch(policy, /unsafe-inline/, 'the Content-Security-Policy');
        assert.ok(sent.headers['last-modified'] && sent.headers.etag, 'Last-Modified and ETag');
        const again = await get(url, { ...headers, 'If-None-Match': sent.headers.etag });
        assert.equal(again.status, 304, 'asked again with its ETag');
      });
    }
  }
});

// [what, a file put in the site, which the server must not hand out]
const REFUSED = [
  ['a version control folder', '.git/config'],
  ['a hidden file', '.env'],
  ['a hidden file in a folder', 'icons/.secret'],
  ["an editor's backup", 'index.html~'],
  ['a .bak', 'main_windows.js.bak'],
  ['an .orig', 'index.html.orig'],
  ["vim's swap file", 'index.html.swp'],
];

test('the server hands out no hidden or backup file', within(REFUSED.length), async (t) => {
  for (const [what, file] of REFUSED) {
    await t.test(what, async () => {
      await fs.mkdir(path.dirname(path.join(SITE, file)), { recursive: true });
      await fs.writeFile(path.join(SITE, file), 'secret\n');
      const sent = await get(file);
      assert.equal(sent.status, 404);
      assert.ok(!sent.body.includes('secret'), 'the body');
    });
  }
});

const SERVE_WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../scripts/serve-web');

// Stands in the arguments for a port that another server listens on.
const TAKEN = Symbol('a port another server holds');
// [what, the arguments, the status, what its one line says]
const BAD_ARGUMENTS = [
  ['a port that is no number', ['80a'], 2, /PORT must be a number/],
  ['a port past 65535', ['65536'], 2, /PORT must be a number/],
  ['a configuration block in the port', ['8000; location / { }'], 2, /PORT must be a number/],
  ['an unknown option', ['--port', '8000'], 2, /unknown option '--port'/],
  ['an origin with a path', ['--allow-origin', 'http://127.0.0.1:8000/x', '0'], 2, /needs an origin/],
  ['an origin with a quote', ['--allow-origin', 'http://a"b', '0'], 2, /needs an origin/],
  ['an origin with a space', ['--files-origin', 'http://a b', '0'], 2, /needs an origin/],
  ['no origin after the option', ['--allow-origin'], 2, /needs an origin/],
  ['three arguments', ['0', '.', 'more'], 2, /too many arguments/],
  [
    'an IPv6 address as the origin of the files, which a Content-Security-Policy cannot name',
    ['--files-origin', 'http://[::1]:8000', '0'],
    2,
    /cannot be an IPv6 address.*http:\/\/localhost:8000$/,
  ],
  ['a port that another server listens on', [TAKEN], 1, /nginx did not start on 127\.0\.0\.1 port \d+: .*Address already in use/],
];

test('serve-web refuses a bad argument with status 2, and fails on a port it cannot have, each in one line', within(BAD_ARGUMENTS.length), async (t) => {
  const holder = net.createServer();
  await new Promise((resolve) => holder.listen(0, '127.0.0.1', resolve));
  try {
    for (const [what, args, status, says] of BAD_ARGUMENTS) {
      await t.test(what, async () => {
        const given = args.map((arg) => (arg === TAKEN ? String(holder.address().port) : arg));
        const run = await runToEnd(SERVE_WEB, given, STATE_MS);
        assert.equal(run.status, status, `${run.stdout}${run.stderr}`);
        assert.equal(run.stdout, '', 'nothing on stdout, no "Serving" line');
        assert.match(run.stderr, /^serve-web: [^\n]+\n$/);
        assert.match(run.stderr.trimEnd(), says);
      });
    }
  } finally {
    await new Promise((resolve) => holder.close(resolve));
  }
});

// COMMAND with ARGS run to its end, stopped after MS: its status and output.
// The event loop goes on meanwhile, for a server of the test's own.
function runToEnd(command, args, ms) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], timeout: ms });
    const output = { stdout: '', stderr: '' };
    child.stdout.on('data', (text) => (output.stdout += text));
    child.stderr.on('data', (text) => (output.stderr += text));
    child.once('error', reject);
    child.once('close', (status) => resolve({ status, ...output }));
  });
}

// scripts/serve-web with ARGS, until STOP resolves; resolves to its address.
async function serving(args, use) {
  const server = spawn(SERVE_WEB, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const address = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`serve-web did not start in ${STATE_MS} ms`)), STATE_MS);
      server.stdout.on('data', (text) => {
        const port = /port (\d+) /.exec(String(text));
        if (port) {
          clearTimeout(timer);
          resolve(`http://127.0.0.1:${port[1]}/`);
        }
      });
      server.once('exit', (status) => reject(new Error(`serve-web ended with ${status}`)));
    });
    await use(address);
  } finally {
    const ended = new Promise((resolve) => server.once('exit', resolve));
    server.kill('SIGTERM');
    await ended;
  }
}

test('serve-web serves a folder of any name, and lets an IPv6 origin fetch the files', within(4), async () => {
  const odd = path.join(SITE, '..', 'a site | with spaces');
  await fs.cp(path.join(SITE, 'update'), odd, { recursive: true });
  const ipv6 = 'http://[::1]:8000';
  await serving(['--allow-origin', ipv6, '0', odd], async (address) => {
    const page = await get(new URL('index.html', address).href);
    assert.equal(page.status, 200);
    assert.ok(page.body.equals(await fs.readFile(path.join(odd, 'index.html'))), 'the page of that folder');
    const wasm = await get(new URL('main_windows.wasm', address).href, { Origin: ipv6 });
    assert.equal(wasm.headers['access-control-allow-origin'], ipv6);
  });
});

// [what, file, the request's Origin, the Access-Control-Allow-Origin sent, status]
const ORIGINS = [
  ['the origin it allows', 'main_windows.wasm', new URL(OTHER).origin, new URL(OTHER).origin, 200],
  ['the origin it allows, a missing file', 'nothing-here', new URL(OTHER).origin, new URL(OTHER).origin, 404],
  ['another origin', 'main_windows.wasm', 'http://127.0.0.1:9', undefined, 200],
  ['its own origin', 'main_windows.wasm', new URL(BASE).origin, undefined, 200],
  ['no origin', 'main_windows.wasm', undefined, undefined, 200],
  ['the second server, which allows none', new URL('main_windows.wasm', OTHER).href, new URL(BASE).origin, undefined, 200],
];

test('the server lets the pages of the one origin it is told fetch its files, and no other', within(ORIGINS.length), async (t) => {
  for (const [what, file, origin, allowed, status] of ORIGINS) {
    await t.test(what, async () => {
      const sent = await get(file, origin ? { Origin: origin } : {});
      assert.equal(sent.status, status);
      assert.equal(sent.headers['access-control-allow-origin'], allowed);
      assert.match(sent.headers.vary ?? '', /\bOrigin\b/, 'Vary: Origin');
    });
  }
});

// The time of the page's first WebGL draw, from the start of its navigation,
// kept in window.firstFrameMs.
function timeFirstFrame() {
  for (const prototype of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
    for (const name of ['drawArrays', 'drawElements']) {
      const draw = prototype[name];
      prototype[name] = function (...args) {
        window.firstFrameMs ??= performance.now();
        return draw.apply(this, args);
      };
    }
  }
}

async function firstFrame(page, timeout = STATE_MS) {
  await page.waitForFunction(() => window.firstFrameMs !== undefined, { timeout });
  return Math.round(await page.evaluate(() => window.firstFrameMs));
}

// The network as the service worker of PAGE's site sees it: the page's own
// emulation does not reach the worker's fetches.
async function slowWorker(page, conditions) {
  const script = new URL('sw.js', page.url()).href;
  const worker = await page
    .browserContext()
    .waitForTarget((target) => target.type() === 'service_worker' && target.url() === script, { timeout: STATE_MS });
  const network = await worker.createCDPSession();
  await network.send('Network.enable');
  await network.send('Network.emulateNetworkConditions', conditions);
}

async function assertFrame(page, name) {
  const shot = path.join(OUT, `${name}.png`);
  await shootCanvas(browser, page, shot);
  const run = spawnSync(process.env.MW_CHECK_FRAME, [shot], { encoding: 'utf8', timeout: STATE_MS });
  assert.equal(run.status, 0, `check_frame ${shot}: ${run.stdout}${run.stderr}`);
}

// What PAGE and the worker that serves it fetch from now on, each with the
// time (ms since the epoch) it was asked for and whether the worker gave it;
// the list is read with done().
async function recordRequests(page) {
  const requests = [];
  const pageSession = await page.createCDPSession();
  await pageSession.send('Network.enable');
  const asked = new Map();
  pageSession.on('Network.requestWillBeSent', (event) => {
    asked.set(event.requestId, { url: event.request.url, at: event.wallTime * 1000, fromWorker: false });
  });
  pageSession.on('Network.responseReceived', (event) => {
    const request = asked.get(event.requestId);
    if (request) request.fromWorker = event.response.fromServiceWorker === true;
  });
  const script = new URL('sw.js', page.url()).href;
  const worker = await page
    .browserContext()
    .waitForTarget((target) => target.type() === 'service_worker' && target.url() === script, { timeout: STATE_MS });
  const workerSession = await worker.createCDPSession();
  await workerSession.send('Network.enable');
  workerSession.on('Network.requestWillBeSent', (event) => {
    requests.push({ url: `${event.request.url} (by the worker)`, at: event.wallTime * 1000, fromWorker: false });
  });
  return {
    done: () => [...requests, ...asked.values()],
  };
}

// A page in the browser's own profile: Chromium installs nothing, and keeps no
// service worker for long, from a private one. BEFORE runs before the page's scripts.
async function openInProfile(url, before, device) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(error.message));
  if (device) await page.emulate(device);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url, { timeout: STATE_MS });
  return { page, problems, close: () => page.close() };
}

test('on a Pixel 7 the page is installable, and once loaded it starts offline with the same frame', within(17), async (t) => {
  const { page, problems, close } = await openInProfile(BASE, timeFirstFrame, PIXEL_7);
  try {
    assert.equal((await waitForState(page, ['running', 'ended', 'failed'])).state, 'running');
    const cold = await firstFrame(page);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'what stops installing it');
    await workerActive(page, STATE_MS);

    const requests = await recordRequests(page);
    await page.reload({ timeout: STATE_MS });
    const warm = await firstFrame(page);
    const firstFrameAt = await page.evaluate(() => performance.timeOrigin + window.firstFrameMs);
    const beforeFrame = requests.done().filter((request) => request.at < firstFrameAt);
    const fromNetwork = beforeFrame.filter((request) => !request.fromWorker).map((request) => request.url);
    assert.deepEqual(fromNetwork, [], 'warm, what the page and its worker fetched from the network before the first frame');
    assert.ok(beforeFrame.some((request) => request.url.endsWith('main_windows.wasm')), 'the wasm, from the worker');
    // Offline for the page and its worker alike: the worker's own fetches
    // would reach the server otherwise.
    await slowWorker(page, { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.setOfflineMode(true);
    await page.reload({ timeout: STATE_MS });
    const shown = await waitForState(page, ['running', 'ended', 'failed']);
    assert.equal(shown.state, 'running', `offline, the page says: ${shown.message}`);
    const offline = await firstFrame(page);
    await assertFrame(page, 'canvas-offline');
    await page.goto(new URL('index.html', BASE).href, { timeout: STATE_MS });
    const byName = await waitForState(page, ['running', 'ended', 'failed']);
    assert.equal(byName.state, 'running', `offline, index.html says: ${byName.message}`);
    t.diagnostic(`first frame on localhost: cold ${cold} ms, warm ${warm} ms, offline ${offline} ms`);
    assert.deepEqual(problems, [], 'console errors');
    const network = await page.evaluate(() => fetch(`not-kept-${Date.now()}`).then(() => 'reached', () => 'unreachable'));
    assert.equal(network, 'unreachable', 'the network, from the page');
  } finally {
    await close();
  }
});

// The worker of the site at PAGE's address, its network as CONDITIONS from
// the moment it starts.
function throttleWorker(context, conditions) {
  context.on('targetcreated', async (target) => {
    if (target.type() !== 'service_worker') return;
    const network = await target.createCDPSession();
    await network.send('Network.enable');
    await network.send('Network.emulateNetworkConditions', conditions);
  });
}

function throttled(preset) {
  const { download, upload: up, latency } = PredefinedNetworkConditions[preset];
  return { offline: false, latency, downloadThroughput: download, uploadThroughput: up };
}

const B = () => path.join(SITE, 'build-B');
const WASM = ['main_windows.wasm'];

// How the open after the check comes: the page reloads, or a second page
// opens beside it, which must not take the new build from under the first.
const RELOAD = async (page) => {
  await page.reload({ timeout: SLOW_MS });
  return page;
};
const BESIDE = async (page) => {
  const second = await page.browserContext().newPage();
  await second.evaluateOnNewDocument(recordWasmBuild);
  await second.goto(page.url(), { timeout: SLOW_MS });
  return second;
};

// After an open that ran the kept build, what brings the new one: the server
// whole again, or the first page closed and the second reloaded.
const SERVER_WHOLE = async ({ opened, proxy, wasm, folder }) => {
  proxy.spoil(wasm, undefined);
  await upload(B(), folder);
  assert.equal(await checkedBuild(opened), 'installed', 'the check once the server is whole');
  await opened.reload({ timeout: SLOW_MS });
};
const FIRST_CLOSED = async ({ page, opened }) => {
  await page.close();
  await opened.reload({ timeout: SLOW_MS });
};

// A new worker of build B that never says which cache it fills.
async function silentWorker(to) {
  await upload(B(), to);
  const worker = path.join(to, 'sw.js');
  const answer = "if (event.data?.type === 'CACHE') event.ports[0].postMessage(OWN_CACHE);";
  const source = await fs.readFile(worker, 'utf8');
  assert.ok(source.includes(answer), "the worker's answer to CACHE");
  await fs.writeFile(worker, source.replace(answer, ''));
  await fs.rm(`${worker}.br`);
  await fs.rm(`${worker}.gz`);
}

// [what; the network; how the upload of B goes; the wasm spoilt on its way;
//  what the check that follows makes of B; how the next open comes, and the
//  build it runs; then, after the kept build, what brings B]
const UPDATES = [
  ['a whole deploy', undefined, (to) => upload(B(), to), undefined, 'installed', RELOAD, 'B'],
  ['on Fast 3G, the worker throttled from the first visit', 'Fast 3G', (to) => upload(B(), to), undefined, 'installed', RELOAD, 'B'],
  ['on Slow 3G, the worker throttled from the first visit', 'Slow 3G', (to) => upload(B(), to), undefined, 'installed', RELOAD, 'B'],
  ['the wasm answered with a 500', undefined, (to) => upload(B(), to), 500, 'redundant', RELOAD, 'A', SERVER_WHOLE],
  ['the wasm answered with a 403', undefined, (to) => upload(B(), to), 403, 'redundant', RELOAD, 'A', SERVER_WHOLE],
  ['the connection dropped halfway through the wasm', undefined, (to) => upload(B(), to), 'drop', 'redundant', RELOAD, 'A', SERVER_WHOLE],
  [
    'the wasm cut short on the server',
    undefined,
    async (to) => {
      await upload(B(), to);
      const wasm = await fs.readFile(path.join(B(), WASM[0]));
      await fs.rm(path.join(to, `${WASM[0]}.br`));
      await fs.rm(path.join(to, `${WASM[0]}.gz`));
      await fs.writeFile(path.join(to, WASM[0]), wasm.subarray(0, wasm.length / 2));
    },
    undefined,
    'redundant',
    RELOAD,
    'A',
    SERVER_WHOLE,
  ],
  [
    "half an upload: the new worker, page and script, the old wasm",
    undefined,
    (to) => upload(B(), to, ['sw.js', 'index.html', 'main_windows.js']),
    undefined,
    'redundant',
    RELOAD,
    'A',
    SERVER_WHOLE,
  ],
  ['a second page opened beside the open one', undefined, (to) => upload(B(), to), undefined, 'installed', BESIDE, 'A', FIRST_CLOSED],
  // The open still comes, from the kept build, once the wait for the worker's answer is over.
  ['a new worker that never says which cache is its own', undefined, silentWorker, undefined, 'installed', RELOAD, 'A'],
];

// A row's waits: thirteen at most, each on Slow 3G's bound.
const ROW = within(2 * 13);

test('a new build is taken whole at the open after the check for it, and the kept one on any fault', within(2 * 13 * UPDATES.length), async (t) => {
  const proxy = await startProxy(BASE);
  try {
    for (const [at, [what, network, deploy, spoil, found, open, taken, bringB]] of UPDATES.entries()) {
      await t.test(what, ROW, async () => {
        const name = `update-${at}`;
        const folder = path.join(SITE, name);
        await copySite(path.join(SITE, 'update'), folder);
        const context = await browser.createBrowserContext();
        try {
          const page = await context.newPage();
          await page.evaluateOnNewDocument(recordWasmBuild);
          if (network) {
            throttleWorker(context, throttled(network));
            await page.emulateNetworkConditions(PredefinedNetworkConditions[network]);
          }
          await page.goto(new URL(`${name}/`, proxy.url).href, { timeout: SLOW_MS });
          await assertBuild(page, 'A', 'the first visit');
          await workerActive(page, SLOW_MS);

          await deploy(folder);
          const wasm = `/${name}/${WASM[0]}`;
          if (spoil) proxy.spoil(wasm, spoil);
          await page.reload({ timeout: SLOW_MS });
          await assertBuild(page, 'A', 'the open that finds the new build');
          const check = await checkedBuild(page);
          assert.equal(check, found, 'the check for the new build');
          const offered = await page.evaluate(() => !document.getElementById('update').hidden);
          assert.equal(offered, found === 'installed', 'the page offers a new version');
          const opened = await open(page);
          await assertBuild(opened, taken, 'the open after the check');
          if (opened !== page) {
            await assertBuild(page, 'A', 'the page open beside it');
            const waits = await page.evaluate(async () => (await navigator.serviceWorker.ready).waiting !== null);
            assert.ok(waits, 'the new build still waits, not live under the page open beside');
          }
          if (bringB) {
            await bringB({ page, opened, proxy, wasm, folder });
            await assertBuild(opened, 'B', 'the open after that');
          }
          await assertFrame(opened, `canvas-${name}`);
        } finally {
          await context.close();
        }
      });
    }
  } finally {
    await proxy.close();
  }
});

// Nine of its waits on Slow 3G's bound.
test('two apps under one origin keep their own app id and offline copy; the caches of the worker before go', within(2 * 9 + 12), async () => {
  const apps = ['apps/one/', 'apps/two/'];
  for (const app of apps) await copySite(path.join(SITE, 'update'), path.join(SITE, app));
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(recordWasmBuild);
    // The caches the worker before this one left, named by a bare build
    // hash: one of apps/one/, which its new worker drops, one of another path.
    await page.goto(new URL('apps/', BASE).href, { timeout: STATE_MS });
    const before = ['apps/one/', 'apps/old/'];
    await page.evaluate(async (paths) => {
      for (const [at, where] of paths.entries()) {
        const cache = await caches.open(`${at}123456789abcdef`);
        await cache.put(new URL(`/${where}build.json`, location.href), new Response('{}'));
      }
    }, before);
    const ids = [];
    for (const app of apps) {
      await page.goto(new URL(app, BASE).href, { timeout: STATE_MS });
      await assertBuild(page, 'A', app);
      await workerActive(page, STATE_MS);
      const cdp = await page.createCDPSession();
      ids.push((await cdp.send('Page.getAppId')).appId);
    }
    assert.deepEqual(ids, apps.map((app) => new URL(app, BASE).href), 'each app its own id');
    const left = await page.evaluate(() => caches.keys());
    assert.ok(!left.includes('0123456789abcdef') && left.includes('1123456789abcdef'), `the caches left: ${left}`);

    // Two updates of the first, each taken.
    await page.goto(new URL(apps[0], BASE).href, { timeout: STATE_MS });
    for (const build of ['B', 'C']) {
      await upload(path.join(SITE, `build-${build}`), path.join(SITE, apps[0]));
      await page.reload({ timeout: STATE_MS });
      assert.equal(await checkedBuild(page), 'installed', `the check for ${build}`);
      await page.reload({ timeout: STATE_MS });
      await assertBuild(page, build, `${apps[0]} updated`);
    }
    // The second, offline: its own copy is still whole.
    await page.goto(new URL(apps[1], BASE).href, { timeout: STATE_MS });
    await assertBuild(page, 'A', apps[1]);
    await slowWorker(page, { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.setOfflineMode(true);
    for (const file of ['', 'index.html']) {
      await page.goto(new URL(apps[1] + file, BASE).href, { timeout: STATE_MS });
      await assertBuild(page, 'A', `${apps[1]}${file} offline`);
    }
  } finally {
    await context.close();
  }
});

// Every text the status line shows, in order, in window.statusTexts.
function keepStatusTexts() {
  window.statusTexts = [];
  document.addEventListener('DOMContentLoaded', () => {
    const status = document.getElementById('status');
    window.statusTexts.push(status.textContent);
    new MutationObserver(() => window.statusTexts.push(status.textContent)).observe(status, {
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
}

// Four of its waits on Slow 3G's bound, which holds Fast 3G's.
test('on a slow network the page counts its loading in kB of the total, and starts', within(2 * 4 + 3), async (t) => {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulate(PIXEL_7);
    await page.emulateNetworkConditions(PredefinedNetworkConditions['Fast 3G']);
    await page.evaluateOnNewDocument(keepStatusTexts);
    await page.evaluateOnNewDocument(timeFirstFrame);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', (event) => {
      bytes += event.encodedDataLength;
    });
    await page.goto(BASE, { timeout: SLOW_MS });
    const frameMs = await page
      .waitForFunction(() => window.firstFrameMs !== undefined, { timeout: SLOW_MS })
      .then(() => page.evaluate(() => Math.round(window.firstFrameMs)));
    const texts = await page.evaluate(() => window.statusTexts);
    const counts = texts
      .map((text) => /^Loading… (\d+) of (\d+) kB$/.exec(text))
      .filter(Boolean)
      .map((match) => [Number(match[1]), Number(match[2])]);
    const [wasm, data] = await Promise.all(['main_windows.wasm', 'main_windows.data'].map((file) => fs.stat(path.join(SITE, file))));
    const total = Math.round((wasm.size + data.size) / 1000);
    assert.ok(counts.length >= 3, `progress shown: ${JSON.stringify(texts)}`);
    assert.ok(counts.every(([, of]) => of === total), `the total, ${total} kB`);
    assert.ok(counts.every(([done], at) => at === 0 || done >= counts[at - 1][0]), 'the count never goes back');
    assert.equal(counts.at(-1)[0], total, 'all of it loaded');
    const cold = bytes;
    // Warm: from the worker's cache, after one question about the build,
    // which the worker asks on a network as slow.
    await workerActive(page, STATE_MS);
    const fast3G = PredefinedNetworkConditions['Fast 3G'];
    await slowWorker(page, {
      offline: false,
      latency: fast3G.latency,
      downloadThroughput: fast3G.download,
      uploadThroughput: fast3G.upload,
    });
    bytes = 0;
    await page.reload({ timeout: SLOW_MS });
    const warmMs = await firstFrame(page, SLOW_MS);
    t.diagnostic(
      `Fast 3G: first frame ${frameMs} ms cold, ${warmMs} ms warm; ${cold} bytes over the network cold, ` +
        `${bytes} warm; ${counts.length} progress steps`,
    );
  } finally {
    await context.close();
  }
});
