// Builds of the site told apart, checked for and deployed, for the update
// tests of each browser: site.test.mjs (Chromium) and engines.test.mjs
// (Firefox).
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import zlib from 'node:zlib';

import { SLOW_MS, STATE_MS, waitForState } from './browser.mjs';

// Which build a page is of: the mark on its page and the custom section of
// the wasm it runs (scripts/test-web marks builds B and C; the site as built
// has neither, and is A). Kept in window.wasmBuild.
export function recordWasmBuild() {
  const instantiate = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = async (...args) => {
    const result = await instantiate.apply(WebAssembly, args);
    const [section] = WebAssembly.Module.customSections(result.module, 'build');
    window.wasmBuild = section ? new TextDecoder().decode(section) : 'A';
    return result;
  };
}

// PAGE runs, whole, of BUILD: no browser error page, no mix of builds.
export async function assertBuild(page, build, what) {
  const shown = await waitForState(page, ['running', 'ended', 'failed'], SLOW_MS);
  assert.equal(shown.state, 'running', `${what}: the page says: ${shown.message}`);
  const builds = await page.evaluate(() => [document.documentElement.dataset.build ?? 'A', window.wasmBuild]);
  assert.deepEqual(builds, [build, build], `${what}: the page's build and its wasm's`);
}

// The worker's check for a new build, run to its end: "installed" (whole,
// waiting for the next open) or "redundant" (refused). Kept in
// window.buildCheck, as it may take longer than one call into the page.
function checkForBuild() {
  window.buildCheck = undefined;
  (async () => {
    const registration = await navigator.serviceWorker.ready;
    const settled = (worker) =>
      new Promise((resolve) => {
        const done = () => ['installed', 'activated', 'redundant'].includes(worker.state) && resolve(worker.state);
        worker.addEventListener('statechange', done);
        done();
      });
    if (registration.installing) return settled(registration.installing);
    if (registration.waiting) return 'installed';
    const found = new Promise((resolve) => {
      registration.addEventListener('updatefound', () => resolve(settled(registration.installing)), { once: true });
    });
    registration.update().catch(() => {});
    return found;
  })().then((state) => {
    window.buildCheck = state;
  });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function checkedBuild(page) {
  await page.evaluate(checkForBuild);
  // Asked again and again, for as long as a check on Slow 3G may take.
  for (const start = Date.now(); Date.now() - start < SLOW_MS; await pause(250)) {
    const check = await page.evaluate(() => window.buildCheck);
    if (check !== undefined) return check;
  }
  throw new Error(`no end to the check for a new build in ${SLOW_MS} ms`);
}

// The live worker's wait for a new build's worker to say which cache is its
// own (web/sw.js), in the copies of the site the tests deploy: a worker that
// the browser must start first may, on a loaded machine, answer after the
// 1.5 s a deploy gives it, and the open would then come from the kept build.
// A worker that never answers still lets the open come, from the kept build,
// once this wait is over.
const ANSWER_WAIT = 'const CACHE_ANSWER_MS = 1500;';
async function giveWorkerTime(folder) {
  const worker = path.join(folder, 'sw.js');
  const source = await fs.readFile(worker, 'utf8');
  assert.ok(source.includes(ANSWER_WAIT), `${worker}: the wait for an answer`);
  const given = source.replace(ANSWER_WAIT, `const CACHE_ANSWER_MS = ${STATE_MS};`);
  await fs.writeFile(worker, given);
  await fs.writeFile(`${worker}.gz`, zlib.gzipSync(given, { level: 9 }));
  await fs.writeFile(`${worker}.br`, zlib.brotliCompressSync(given));
}

// The site in FROM copied to TO, for a test to deploy new builds over.
export async function copySite(from, to) {
  await fs.cp(from, to, { recursive: true });
  await giveWorkerTime(to);
}

// Copies FILES (all if none) of the folder FROM, their twins too, into TO,
// as an upload does; a file of TO that FROM lacks goes. In the next second
// at the earliest, as any real upload comes: nginx tells a file from the one
// before by its size and its time in whole seconds, and a browser that asks
// after sw.js with the old one's tag would be told it has not changed.
export async function upload(from, to, files) {
  await pause(1000 - (Date.now() % 1000) + 50);
  const names = files ?? (await fs.readdir(from, { recursive: true }));
  for (const name of names) {
    const source = path.join(from, name);
    if (!(await fs.stat(source)).isFile()) continue;
    for (const twin of ['', '.br', '.gz']) {
      await fs.rm(path.join(to, name + twin), { force: true });
      await fs.cp(source + twin, path.join(to, name + twin)).catch((error) => {
        if (error.code !== 'ENOENT') throw error;
      });
    }
  }
  if (names.includes('sw.js')) await giveWorkerTime(to);
}

// PAGE's worker active within TIMEOUT ms, asked from here again and again
// until then: while a worker takes over, the registration may for a moment
// have none active, and a question asked in the page may fail on the way; a
// wait inside the page would end on either.
export async function workerActive(page, timeout) {
  const until = Date.now() + timeout;
  let failure = '';
  while (Date.now() < until) {
    try {
      const state = await page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.active?.state);
      if (state === 'activated') return;
      failure = `its worker is ${state ?? 'not there'}`;
    } catch (error) {
      failure = error.message;
    }
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  assert.fail(`no active worker within ${timeout} ms: ${failure}`);
}
