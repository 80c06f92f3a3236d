// Chromium from the system, headless or with a window on an X display, driven
// over the DevTools protocol, and what the tests read from it.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import puppeteer from 'puppeteer-core';

const run = promisify(execFile);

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
    timeout: 30_000,
    protocolTimeout: 30_000,
    pipe: true, // DevTools over a pipe: the browser listens on no port
  });
}

// A page of its own (no shared cache or storage), with every console error
// and uncaught exception kept in `problems`; BEFORE, a function, runs in the
// page before any of its own scripts.
export async function openPage(browser, url, before) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(error.message));
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url, { timeout: 15_000 });
  return { page, problems, close: () => context.close() };
}

// Presses KEY (xdotool's name for it) on the X display, in the window of
// BROWSER (launched ON_X) that shows PAGE, once the page has the focus.
export async function pressOnX(browser, page, key) {
  const xdotool = (...args) => run('xdotool', args, { timeout: 10_000 });
  await page.bringToFront();
  const { stdout } = await xdotool('search', '--onlyvisible', '--pid', String(browser.process().pid));
  await xdotool('windowfocus', '--sync', stdout.trim().split('\n')[0]);
  await page.waitForFunction(() => document.hasFocus(), { timeout: 5000 });
  await xdotool('key', key);
}

// The page's own state: loading, running, ended or failed (web/shell.html).
export async function waitForState(page, states, timeout) {
  await page.waitForFunction((wanted) => wanted.includes(document.body.dataset.state), { timeout }, states);
  return page.evaluate(() => ({
    state: document.body.dataset.state,
    exitStatus: document.body.dataset.exitStatus,
    message: document.getElementById('status').innerText,
  }));
}

// The most animation frames the page gets in any stretch of WINDOW_MS,
// counted over MEASURE_MS.
export function animationFramesPer(page, windowMs, measureMs) {
  return page.evaluate(
    (span, length) =>
      new Promise((resolve) => {
        const stamps = [];
        const tick = (now) => {
          stamps.push(now);
          if (now - stamps[0] < length) {
            requestAnimationFrame(tick);
            return;
          }
          let most = 0;
          for (let first = 0, last = 0; first < stamps.length; ++first) {
            while (last < stamps.length && stamps[last] - stamps[first] <= span) ++last;
            most = Math.max(most, last - first);
          }
          resolve(most);
        };
        requestAnimationFrame(tick);
      }),
    windowMs,
    measureMs,
  );
}

// The canvas as shown, saved to PATH; returns its RGBA pixels, decoded by the
// browser on a blank page of its own.
export async function shootCanvas(browser, page, path) {
  const png = await (await page.$('canvas')).screenshot({ path });
  const blank = await browser.newPage();
  try {
    return await blank.evaluate(async (base64) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const { data, width, height } = context.getImageData(0, 0, bitmap.width, bitmap.height);
      return { width, height, rgba: Array.from(data) };
    }, Buffer.from(png).toString('base64'));
  } finally {
    await blank.close();
  }
}
