// Chromium from the system, headless or with a window on an X display, driven
// over the DevTools protocol, and what the tests read from it.
import { execFile } from 'node:child_process';
import fs from 'node:fs/promises';
import { promisify } from 'node:util';

import puppeteer from 'puppeteer-core';

import { LOOK } from './look.mjs';

const run = promisify(execFile);

// How long a page may take to start, or to reach a state the test waits for,
// on a loaded machine of two cores: a bound that only tells "never" from
// "eventually", used by every such wait. A test needs room for each of its
// waits (within).
export const STATE_MS = 60_000;

// A page and its worker on Slow 3G: each file more than once over 50 kB/s.
export const SLOW_MS = 2 * STATE_MS;

// A test's timeout that holds WAITS waits of STATE_MS each; one of SLOW_MS
// counts as two.
export const within = (waits) => ({ timeout: waits * STATE_MS });

// Puppeteer bounds each call into the browser by this, and a wait in the
// page is one call: it must hold the longest wait.
const CALL_MS = SLOW_MS;

// PROFILE must be a fresh folder: the test script stops whatever browser
// still runs on it when the tests are over. ON_X: a browser with a window on
// the X display in DISPLAY, whose browser keys (F5, Ctrl+R) work only for key
// presses that come from the display, not over the DevTools protocol.
export function launchBrowser(profile, { onX = false } = {}) {
  const args = [
    '--enable-unsafe-swiftshader', // WebGL without a GPU
    '--disable-background-networking',
    '--disable-component-update',
    '--no-first-run',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (onX) {
    // WebGL on the same software renderer as without a window: on the virtual
    // display's OpenGL the browser lost the page's context in 2 of 4 starts
    // here, and in none of 5 with this.
    args.push('--use-angle=swiftshader', '--window-position=0,0', '--window-size=640,640');
  }
  if (process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  return puppeteer.launch({
    executablePath: process.env.MW_CHROMIUM ?? '/usr/bin/chromium',
    headless: !onX,
    args,
    defaultViewport: { width: 800, height: 600 },
    timeout: STATE_MS,
    protocolTimeout: CALL_MS,
    pipe: true, // DevTools over a pipe: the browser listens on no port
  });
}

// Debian's Firefox ESR, headless, over WebDriver BiDi. It has no WebGL here,
// so SDL's software renderer draws. PROFILE as for launchBrowser.
export function launchFirefox(profile) {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.MW_FIREFOX ?? '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: profile,
    defaultViewport: { width: 800, height: 600 },
    timeout: STATE_MS,
    protocolTimeout: CALL_MS,
  });
}

// A page of its own (no shared cache or storage), with every console error
// and uncaught exception kept in `problems`; BEFORE, a function, runs in the
// page before any of its own scripts; DEVICE, puppeteer's description of a
// phone (viewport and user agent), is the screen it is opened on.
export async function openPage(browser, url, before, device) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (device) await page.emulate(device);
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(error.message));
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url, { timeout: STATE_MS });
  return { page, problems, close: () => context.close() };
}

// Presses KEY (xdotool's name for it) on the X display, in the window of
// BROWSER (launched ON_X) that shows PAGE, once the page has the focus.
export async function pressOnX(browser, page, key) {
  const xdotool = (...args) => run('xdotool', args, { timeout: STATE_MS });
  await page.bringToFront();
  const { stdout } = await xdotool('search', '--onlyvisible', '--pid', String(browser.process().pid));
  await xdotool('windowfocus', '--sync', stdout.trim().split('\n')[0]);
  await page.waitForFunction(() => document.hasFocus(), { timeout: STATE_MS });
  await xdotool('key', key);
}

// The page's own state: loading, running, ended or failed (web/shell.html).
export async function waitForState(page, states, timeout = STATE_MS) {
  await page.waitForFunction((wanted) => wanted.includes(document.body.dataset.state), { timeout }, states);
  return page.evaluate(() => ({
    state: document.body.dataset.state,
    exitStatus: document.body.dataset.exitStatus,
    message: document.getElementById('status').innerText,
  }));
}

// The page's next COUNT animation frames gone by. The program's loop asks
// for its next frame in the one before, ahead of anything asked since, and
// first handles the events that came; so after two frames the program has
// done with what came before this call, and drawn a frame since.
export function afterFrames(page, count = 2) {
  return page.evaluate(
    (left) =>
      new Promise((resolve) => {
        const next = () => (left-- > 0 ? requestAnimationFrame(next) : resolve());
        next();
      }),
    count,
  );
}

// The time at which each animation frame's callbacks begin, kept in
// window.frameStarts from the page's start on (run before the page's scripts).
// A callback cannot begin before its frame does, and the next frame's
// cannot begin before it has returned.
export function recordFrameStarts() {
  window.frameStarts = [];
  const request = window.requestAnimationFrame.bind(window);
  let frame;
  window.requestAnimationFrame = (callback) =>
    request((stamp) => {
      if (stamp !== frame) {
        frame = stamp;
        window.frameStarts.push(performance.now());
      }
      callback(stamp);
    });
}

// The most frames the program's read-out can have counted, from the frames'
// STARTS (recordFrameStarts). The program counts frames in windows, each
// closed by the first frame whose clock reads more than 1000 ms (in whole ms)
// after the frame that closed the window before, and counts the closing
// frame too. A frame reads the clock after it starts and before the next
// frame starts, so each frame a window counts but its closing one starts
// less than 1001 ms after the frame that follows the window's start; one ms
// more for the grain of the browser's clock. The first window starts before
// the first frame.
export function mostFramesCounted(starts) {
  let most = 0;
  for (let first = 0, last = 0; first < starts.length; ++first) {
    while (last < starts.length && starts[last] < starts[first] + 1002) ++last;
    most = Math.max(most, last - first + 1);
  }
  return most;
}

// The canvas brought back to the program's own size, saved to PATH as a PNG:
// the page may show it larger or smaller, one program pixel as a block of
// screen pixels, so each is read at the middle of its block. Returns its
// RGBA pixels; the browser decodes and encodes them on a blank page of its own.
export async function shootCanvas(browser, page, path) {
  const canvas = await page.$('canvas');
  const size = [LOOK.window_width, LOOK.window_height];
  const shown = Buffer.from(await canvas.screenshot()).toString('base64');
  const blank = await browser.newPage();
  try {
    const frame = await blank.evaluate(
      async (base64, [width, height]) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
        const screen = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
        screen.drawImage(bitmap, 0, 0);
        const from = screen.getImageData(0, 0, bitmap.width, bitmap.height).data;
        const pixels = new ImageData(width, height);
        for (let y = 0; y < height; ++y) {
          const fromY = Math.floor(((y + 0.5) * bitmap.height) / height);
          for (let x = 0; x < width; ++x) {
            const fromX = Math.floor(((x + 0.5) * bitmap.width) / width);
            const at = (fromY * bitmap.width + fromX) * 4;
            pixels.data.set(from.subarray(at, at + 4), (y * width + x) * 4);
          }
        }
        const program = new OffscreenCanvas(width, height);
        program.getContext('2d').putImageData(pixels, 0, 0);
        const png = new Uint8Array(await (await program.convertToBlob({ type: 'image/png' })).arrayBuffer());
        return { width, height, rgba: Array.from(pixels.data), png: btoa(String.fromCharCode(...png)) };
      },
      shown,
      size,
    );
    await fs.writeFile(path, Buffer.from(frame.png, 'base64'));
    return frame;
  } finally {
    await blank.close();
  }
}
