// The web build in headless Chromium, from the site served on 127.0.0.1:
// the frame, the read-out, the keys and the clicks, and the page's messages.
//
//   MW_WEB_URL      the site as built, with nodata/ in it (the site without
//                   its .data file) and nofont/ (a site whose data lacks the font)
//   MW_CHECK_FRAME  the desktop build's check_frame
//   MW_WEB_OUT      a folder for the screenshots and the browser's profile
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { animationFramesPer, launchBrowser, openPage, shootCanvas, waitForState } from './browser.mjs';
import { loadGlyphs, readReadOut } from './readout.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const BASE = process.env.MW_WEB_URL;
const OUT = process.env.MW_WEB_OUT;
const START_MS = 15_000; // loading and starting, under a busy machine
const TEST = { timeout: 90_000 };
const GLYPHS = loadGlyphs(path.join(ROOT, 'assets/glyphs.txt'));

let browser;
before(async () => {
  assert.ok(BASE && OUT && process.env.MW_CHECK_FRAME, 'MW_WEB_URL, MW_WEB_OUT and MW_CHECK_FRAME must be set');
  browser = await launchBrowser(path.join(OUT, 'profile'));
});
after(() => browser?.close());

function checkFrame(png) {
  const run = spawnSync(process.env.MW_CHECK_FRAME, [png], { encoding: 'utf8', timeout: 30_000 });
  return { status: run.status, said: `${run.stdout}${run.stderr}`.trim() };
}

async function running(pagePath) {
  const opened = await openPage(browser, new URL(pagePath, BASE).href);
  const shown = await waitForState(opened.page, ['running', 'ended', 'failed'], START_MS);
  assert.equal(shown.state, 'running', `the page says: ${shown.message}`);
  return opened;
}

test('the canvas shows the reference frame, with a magenta read-out the page can keep up with', TEST, async (t) => {
  const { page, problems, close } = await running('./');
  try {
    await page.mouse.move(0, 0); // nowhere near the canvas
    await new Promise((resolve) => setTimeout(resolve, 1500)); // a whole counting window
    const size = await page.$eval('canvas', (canvas) => {
      const box = canvas.getBoundingClientRect();
      return [canvas.width, canvas.height, box.width, box.height];
    });
    assert.deepEqual(size, [320, 480, 320, 480], 'canvas size and size on the page');

    // The read-out counts frames in windows of a little over a second; the
    // browser gives the page at most this many frames in such a window.
    const allowed = await animationFramesPer(page, 1050, 3000);
    const shotPath = path.join(OUT, 'canvas.png');
    const shot = await shootCanvas(browser, page, shotPath);
    await page.screenshot({ path: path.join(OUT, 'page.png') });

    const check = checkFrame(shotPath);
    assert.equal(check.status, 0, `check_frame ${shotPath}: ${check.said}`);
    const readOut = readReadOut(shot, GLYPHS);
    t.diagnostic(`read-out "${readOut}"; the page had at most ${allowed} animation frames in 1050 ms`);
    const shows = /^FPS:(\d+)$/.exec(readOut);
    assert.ok(shows, `the read-out reads "${readOut}"`);
    const fps = Number(shows[1]);
    assert.ok(fps >= 1 && fps <= allowed, `read-out ${fps}, page's frames ${allowed}`);
    assert.deepEqual(problems, [], 'console errors');
  } finally {
    await close();
  }
});

test('other keys, clicks and taps do nothing; Escape ends the program with status 0 and the page says so', TEST, async () => {
  const { page, problems, close } = await running('./');
  try {
    const box = await (await page.$('canvas')).boundingBox();
    const middle = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const others = [
      ['key a', () => page.keyboard.press('KeyA')],
      ['key q', () => page.keyboard.press('KeyQ')],
      ['Enter', () => page.keyboard.press('Enter')],
      ['Space', () => page.keyboard.press('Space')],
      ['Backspace', () => page.keyboard.press('Backspace')],
      ['an arrow', () => page.keyboard.press('ArrowUp')],
      ['Ctrl-C', async () => {
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyC');
        await page.keyboard.up('Control');
      }],
      ['a click', () => page.mouse.click(middle.x, middle.y)],
      ['a right click', () => page.mouse.click(middle.x, middle.y, { button: 'right' })],
      ['a double click', () => page.mouse.click(box.x + 10, box.y + 10, { clickCount: 2 })],
      ['the wheel', () => page.mouse.wheel({ deltaY: 120 })],
      ['a tap', () => page.touchscreen.tap(middle.x, middle.y)],
    ];
    for (const [what, act] of others) {
      await act();
      await new Promise((resolve) => setTimeout(resolve, 100));
      const state = await page.evaluate(() => document.body.dataset.state);
      assert.equal(state, 'running', `after ${what}`);
    }
    await page.mouse.move(0, 0);
    const shotPath = path.join(OUT, 'canvas-after-input.png');
    await shootCanvas(browser, page, shotPath);
    const check = checkFrame(shotPath);
    assert.equal(check.status, 0, `the frame after the input, check_frame ${shotPath}: ${check.said}`);

    await page.keyboard.press('Escape');
    const ended = await waitForState(page, ['ended', 'failed'], 5000);
    assert.deepEqual(ended, { state: 'ended', exitStatus: '0', message: 'main_windows has ended.' });
    assert.deepEqual(problems, [], 'console errors');
  } finally {
    await close();
  }
});

test('a page whose data cannot be had says why, instead of hanging', TEST, async (t) => {
  const cases = [
    {
      page: 'nodata/',
      says: /^main_windows could not start:\n.*File not found.*\/nodata\/main_windows\.data$/,
    },
    {
      page: 'nofont/',
      says: /^main_windows could not start:\nmain_windows: cannot open font data\/pf_ronda_seven\.ttf: .+$/,
      exitStatus: '1',
    },
  ];
  for (const c of cases) {
    await t.test(c.page, async () => {
      const { page, close } = await openPage(browser, new URL(c.page, BASE).href);
      try {
        const shown = await waitForState(page, ['ended', 'failed'], START_MS);
        assert.equal(shown.state, 'failed');
        assert.match(shown.message, c.says);
        assert.equal(shown.exitStatus, c.exitStatus);
      } finally {
        await close();
      }
    });
  }
});
