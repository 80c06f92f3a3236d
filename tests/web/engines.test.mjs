// The page in Firefox (Debian's ESR, headless, over WebDriver BiDi): the frame,
// Escape and the End button. Chromium runs these in page.test.mjs and WebKit
// in webkit_test.py. The same variables as page.test.mjs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launchFirefox, openPage, shootCanvas, waitForState } from './browser.mjs';

const BASE = process.env.MW_WEB_URL;
const OUT = process.env.MW_WEB_OUT;
const START_MS = 30_000; // Firefox draws without WebGL: a slower start
const TEST = { timeout: 120_000 };

let browser;
before(async () => {
  assert.ok(BASE && OUT && process.env.MW_CHECK_FRAME, 'MW_WEB_URL, MW_WEB_OUT and MW_CHECK_FRAME must be set');
  browser = await launchFirefox(path.join(process.env.MW_WEB_PROFILE, 'firefox'));
});
after(() => browser?.close());

async function running() {
  const opened = await openPage(browser, BASE);
  const shown = await waitForState(opened.page, ['running', 'ended', 'failed'], START_MS);
  assert.equal(shown.state, 'running', `the page says: ${shown.message}`);
  return opened;
}

const ENDINGS = [
  ['Escape', (page) => page.keyboard.press('Escape')],
  ['the End button', (page) => page.click('#end')],
];

test('in Firefox the canvas shows the reference frame, and Escape or the End button ends it with 0', TEST, async (t) => {
  for (const [how, end] of ENDINGS) {
    await t.test(how, async () => {
      const { page, close } = await running();
      try {
        await new Promise((resolve) => setTimeout(resolve, 1500));
        const shot = path.join(OUT, 'canvas-firefox.png');
        await shootCanvas(browser, page, shot);
        const check = spawnSync(process.env.MW_CHECK_FRAME, [shot], { encoding: 'utf8', timeout: 30_000 });
        assert.equal(check.status, 0, `check_frame ${shot}: ${check.stdout}${check.stderr}`);
        await end(page);
        const ended = await waitForState(page, ['ended', 'failed'], 5000);
        assert.deepEqual(ended, { state: 'ended', exitStatus: '0', message: 'main_windows has ended.' });
      } finally {
        await close();
      }
    });
  }
});
