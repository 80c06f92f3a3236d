// The site as it is deployed: what the server sends, the service worker's
// offline start and its update to a new build, the manifest, loading on a
// slow network. Chromium over the DevTools protocol, as page.test.mjs.
//
//   MW_WEB_URL      the site as built, with update/, a copy the tests turn into
//                   nofont/, a rebuild of it whose data lacks the font
//   MW_WEB_OTHER_URL a second server, of the site's copy; the first lets
//                   its pages fetch the files, it lets no other origin's
//   MW_WEB_SITE     the folder served there
//   MW_CHECK_FRAME  the desktop build's check_frame
//   MW_WEB_OUT      a folder for the screenshots
//   MW_WEB_PROFILE  a folder of this run's own for the browsers' profiles
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { PredefinedNetworkConditions } from 'puppeteer-core';

import { launchBrowser, openPage, shootCanvas, waitForState } from './browser.mjs';
import { LOOK, literally } from './look.mjs';

const BASE = process.env.MW_WEB_URL;
const OTHER = process.env.MW_WEB_OTHER_URL;
const SITE = process.env.MW_WEB_SITE;
const OUT = process.env.MW_WEB_OUT;
const START_MS = 15_000;
const TEST = { timeout: 120_000 };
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
    const request = http.get(new URL(file, BASE), { headers, timeout: 10_000 }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on('timeout', () => request.destroy(new Error(`${file}: no answer in 10 s`)));
    request.on('error', reject);
  });
}

const SERVED = [
  ['', 'index.html', 'text/html'],
  ['main_windows.js', 'main_windows.js', 'application/javascript'],
  ['main_windows.wasm', 'main_windows.wasm', 'application/wasm'],
  ['main_windows.data', 'main_windows.data', 'application/octet-stream'],
  ['manifest.webmanifest', 'manifest.webmanifest', 'application/manifest+json'],
  ['sw.js', 'sw.js', 'application/javascript'],
];
const ENCODINGS = [
  ['br', '.br'],
  ['gzip', '.gz'],
  [undefined, ''],
];

test('the server sends each file as its brotli or gzip twin when asked, with its type and a cache policy', TEST, async (t) => {
  for (const [url, file, type] of SERVED) {
    for (const [encoding, twin] of ENCODINGS) {
      await t.test(`${file}, ${encoding ?? 'uncompressed'}`, async () => {
        const headers = encoding ? { 'Accept-Encoding': encoding } : {};
        const sent = await get(url, headers);
        assert.equal(sent.status, 200);
        assert.ok(sent.body.equals(await fs.readFile(path.join(SITE, file + twin))), `the bytes of ${file}${twin}`);
        assert.equal(sent.headers['content-encoding'], encoding);
        assert.equal(sent.headers['content-type'].split(';')[0], type);
        assert.equal(sent.headers['cache-control'], 'no-cache');
        assert.ok(sent.headers['last-modified'] && sent.headers.etag, 'Last-Modified and ETag');
        const again = await get(url, { ...headers, 'If-None-Match': sent.headers.etag });
        assert.equal(again.status, 304, 'asked again with its ETag');
      });
    }
  }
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

test('the server lets the pages of the one origin it is told fetch its files, and no other', TEST, async (t) => {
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

async function firstFrame(page) {
  await page.waitForFunction(() => window.firstFrameMs !== undefined, { timeout: START_MS });
  return Math.round(await page.evaluate(() => window.firstFrameMs));
}

// The network as the service worker of PAGE's site sees it: the page's own
// emulation does not reach the worker's fetches.
async function slowWorker(page, conditions) {
  const script = new URL('sw.js', page.url()).href;
  const worker = await page
    .browserContext()
    .waitForTarget((target) => target.type() === 'service_worker' && target.url() === script);
  const network = await worker.createCDPSession();
  await network.send('Network.enable');
  await network.send('Network.emulateNetworkConditions', conditions);
}

async function assertFrame(page, name) {
  const shot = path.join(OUT, `${name}.png`);
  await shootCanvas(browser, page, shot);
  const run = spawnSync(process.env.MW_CHECK_FRAME, [shot], { encoding: 'utf8', timeout: 30_000 });
  assert.equal(run.status, 0, `check_frame ${shot}: ${run.stdout}${run.stderr}`);
}

function workerActive(page) {
  return page.waitForFunction(async () => (await navigator.serviceWorker.ready).active.state === 'activated', {
    timeout: START_MS,
  });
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
  await page.goto(url, { timeout: 15_000 });
  return { page, problems, close: () => page.close() };
}

test('on a Pixel 7 the page is installable, and once loaded it starts offline with the same frame', TEST, async (t) => {
  const { page, problems, close } = await openInProfile(BASE, timeFirstFrame, PIXEL_7);
  try {
    assert.equal((await waitForState(page, ['running', 'ended', 'failed'], START_MS)).state, 'running');
    const cold = await firstFrame(page);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'what stops installing it');
    await workerActive(page);

    await page.reload();
    const warm = await firstFrame(page);
    // Offline for the page and its worker alike: the worker's own fetches
    // would reach the server otherwise.
    await slowWorker(page, { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.setOfflineMode(true);
    await page.reload();
    const shown = await waitForState(page, ['running', 'ended', 'failed'], START_MS);
    assert.equal(shown.state, 'running', `offline, the page says: ${shown.message}`);
    const offline = await firstFrame(page);
    await assertFrame(page, 'canvas-offline');
    t.diagnostic(`first frame on localhost: cold ${cold} ms, warm ${warm} ms, offline ${offline} ms`);
    assert.deepEqual(problems, [], 'console errors');
    const network = await page.evaluate(() => fetch(`not-kept-${Date.now()}`).then(() => 'reached', () => 'unreachable'));
    assert.equal(network, 'unreachable', 'the network, from the page');
  } finally {
    await close();
  }
});

test('a rebuilt site is taken whole on the next load', TEST, async () => {
  const update = path.join(SITE, 'update');
  // A private context: the worker of the offline test would answer for update/ too.
  const { page, close } = await openPage(browser, new URL('update/', BASE).href);
  try {
    assert.equal((await waitForState(page, ['running', 'ended', 'failed'], START_MS)).state, 'running');
    await workerActive(page);
    await page.reload();
    const kept = await waitForState(page, ['running', 'ended', 'failed'], START_MS);
    assert.equal(kept.state, 'running', `the build as kept: ${kept.message}`);
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the worker gave the page');
    // The rebuild: the same names, a data file without the font.
    await fs.cp(path.join(SITE, 'nofont'), update, { recursive: true, force: true });
    await page.reload();
    const shown = await waitForState(page, ['running', 'ended', 'failed'], START_MS);
    assert.equal(shown.state, 'failed', `the new build, whose data lacks the font: ${shown.message}`);
    assert.match(shown.message, new RegExp(`cannot open font data/${literally(LOOK.font_file)}`), 'the new build as a whole');
  } finally {
    await close();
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

test('on a slow network the page counts its loading in kB of the total, and starts', TEST, async (t) => {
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
    await page.goto(BASE, { timeout: 30_000 });
    const frameMs = await page
      .waitForFunction(() => window.firstFrameMs !== undefined, { timeout: 30_000 })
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
    await workerActive(page);
    const fast3G = PredefinedNetworkConditions['Fast 3G'];
    await slowWorker(page, {
      offline: false,
      latency: fast3G.latency,
      downloadThroughput: fast3G.download,
      uploadThroughput: fast3G.upload,
    });
    bytes = 0;
    await page.reload({ timeout: 30_000 });
    const warmMs = await firstFrame(page);
    t.diagnostic(
      `Fast 3G: first frame ${frameMs} ms cold, ${warmMs} ms warm; ${cold} bytes over the network cold, ` +
        `${bytes} warm; ${counts.length} progress steps`,
    );
  } finally {
    await context.close();
  }
});
