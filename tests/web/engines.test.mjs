// The page in Firefox (Debian's ESR, headless, over WebDriver BiDi): the frame,
// Escape and the End button, and which build the service worker gives a
// reload and a page opened beside another, which Firefox tells it less
// about than Chromium does. Chromium runs these in page.test.mjs and
// site.test.mjs, WebKit the first in webkit_test.py. The same variables as
// site.test.mjs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { afterFrames, launchFirefox, openPage, shootCanvas, SLOW_MS, STATE_MS, waitForState, within } from './browser.mjs';
import { assertBuild, checkedBuild, copySite, recordWasmBuild, upload, workerActive } from './builds.mjs';

const BASE = process.env.MW_WEB_URL;
const SITE = process.env.MW_WEB_SITE;
const OUT = process.env.MW_WEB_OUT;

let browser;
before(async () => {
  assert.ok(BASE && SITE && OUT && process.env.MW_CHECK_FRAME,
    'MW_WEB_URL, MW_WEB_SITE, MW_WEB_OUT and MW_CHECK_FRAME must be set');
  browser = await launchFirefox(path.join(process.env.MW_WEB_PROFILE, 'firefox'));
});
after(() => browser?.close());

async function running() {
  const opened = await openPage(browser, BASE);
  const shown = await waitForState(opened.page, ['running', 'ended', 'failed']);
  assert.equal(shown.state, 'running', `the page says: ${shown.message}`);
  return opened;
}

const ENDINGS = [
  ['Escape', (page) => page.keyboard.press('Escape')],
  ['the End button', (page) => page.click('#end')],
];

test('in Firefox the canvas shows the reference frame, and Escape or the End button ends it with 0', within(7 * ENDINGS.length), async (t) => {
  for (const [how, end] of ENDINGS) {
    await t.test(how, within(7), async () => {
      const { page, close } = await running();
      try {
        await afterFrames(page); // the program's first frame drawn
        const shot = path.join(OUT, 'canvas-firefox.png');
        await shootCanvas(browser, page, shot);
        const check = spawnSync(process.env.MW_CHECK_FRAME, [shot], { encoding: 'utf8', timeout: STATE_MS });
        assert.equal(check.status, 0, `check_frame ${shot}: ${check.stdout}${check.stderr}`);
        await end(page);
        const ended = await waitForState(page, ['ended', 'failed']);
        assert.deepEqual(ended, { state: 'ended', exitStatus: '0', message: 'main_windows has ended.' });
      } finally {
        await close();
      }
    });
  }
});

// How the open after the check for build B comes, and the build it runs: a
// reload of the one page, or a second page beside it, which keeps its build
// until the first is closed and it is reloaded. An open waits for the kept
// worker's wait for the new one's answer (copySite), and then for the page.
const OPENS = [
  ['a reload', (page) => page.reload({ timeout: SLOW_MS }).then(() => page), 'B'],
  [
    'a second page beside the open one',
    async (page) => {
      const second = await page.browserContext().newPage();
      await second.evaluateOnNewDocument(recordWasmBuild);
      await second.goto(page.url(), { timeout: SLOW_MS });
      return second;
    },
    'A',
  ],
];

// Each open's waits: eight on SLOW_MS, which counts twice, and four more.
const OPEN = within(2 * 8 + 4);

test('in Firefox a reload takes a new build, and a page opened beside an open one keeps its build', within((2 * 8 + 4) * OPENS.length), async (t) => {
  for (const [at, [how, open, taken]] of OPENS.entries()) {
    await t.test(how, OPEN, async () => {
      const name = `firefox-update-${at}`;
      const folder = path.join(SITE, name);
      await copySite(path.join(SITE, 'update'), folder);
      const context = await browser.createBrowserContext();
      try {
        const page = await context.newPage();
        await page.evaluateOnNewDocument(recordWasmBuild);
        await page.goto(new URL(`${name}/`, BASE).href, { timeout: STATE_MS });
        await assertBuild(page, 'A', 'the first visit');
        await workerActive(page, STATE_MS);
        await upload(path.join(SITE, 'build-B'), folder);
        await page.reload({ timeout: STATE_MS });
        await assertBuild(page, 'A', 'the open that finds the new build');
        assert.equal(await checkedBuild(page), 'installed', 'the check for the new build');
        const opened = await open(page);
        await assertBuild(opened, taken, 'the open after the check');
        if (opened !== page) {
          const waits = await page.evaluate(async () => (await navigator.serviceWorker.ready).waiting !== null);
          assert.ok(waits, 'the new build still waits, not live under the page open beside');
          await page.close();
          await opened.reload({ timeout: SLOW_MS });
          await assertBuild(opened, 'B', 'the second page, reloaded once the first is closed');
        }
      } finally {
        await context.close();
      }
    });
  }
});
