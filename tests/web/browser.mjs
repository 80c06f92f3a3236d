// Headless Chromium from the system, driven over the DevTools protocol, and
// what the tests read from it.
import puppeteer from 'puppeteer-core';

// PROFILE must be a fresh folder: the test script stops whatever browser
// still runs on it when the tests are over.
export function launchBrowser(profile) {
  const args = [
    '--enable-unsafe-swiftshader', // WebGL without a GPU
    '--disable-background-networking',
    '--disable-component-update',
    '--no-first-run',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  return puppeteer.launch({
    executablePath: process.env.MW_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args,
    defaultViewport: { width: 800, height: 600 },
    timeout: 30_000,
    protocolTimeout: 30_000,
    pipe: true, // DevTools over a pipe: the browser listens on no port
  });
}

// A page of its own (no shared cache or storage), with every console error
// and uncaught exception kept in `problems`.
export async function openPage(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(url, { timeout: 15_000 });
  return { page, problems, close: () => context.close() };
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
