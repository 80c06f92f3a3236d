// The web build in Chromium, from the site served on 127.0.0.1: the frame, the
// read-out, the keys and the clicks, and the page's messages.
//
//   MW_WEB_URL      the site as built, with copies in it that lack a file:
//                   nojs/, nowasm/, nodata/; nofont/ and cutlogo/, sites whose
//                   data lacks the font or holds a logo cut short;
//                   font-no_ink/ and font-widest_advances/, whose font draws
//                   nothing or a caption far wider than the window; and
//                   cutdata/, a copy whose .data is cut short
//   MW_WEB_OTHER_URL a second server, another origin, whose split/ page has
//                   its script and files on the first, which allows it, and
//                   split-nowasm/ those of nowasm/; split/ on the first has
//                   them on the second, which allows no other origin
//   MW_WEB_SITE     the folder served there
//   MW_CHECK_FRAME  the desktop build's check_frame
//   MW_WEB_OUT      a folder for the screenshots
//   MW_WEB_PROFILE  a folder of this run's own for the browsers' profiles
//   DISPLAY         an X display for the browser that takes real key presses
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import {
  afterFrames,
  launchBrowser,
  mostFramesCounted,
  openPage,
  pressOnX,
  recordFrameStarts,
  shootCanvas,
  STATE_MS,
  waitForState,
  within,
} from './browser.mjs';
import { LOOK, literally } from './look.mjs';
import { loadGlyphs, readReadOut } from './readout.mjs';
import { startProxy } from './proxy.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const BASE = process.env.MW_WEB_URL;
const OTHER = process.env.MW_WEB_OTHER_URL;
const SITE = process.env.MW_WEB_SITE;
const OUT = process.env.MW_WEB_OUT;
const PROFILE = process.env.MW_WEB_PROFILE;
const GLYPHS = loadGlyphs(path.join(ROOT, 'assets/glyphs.txt'));

let browser;
before(async () => {
  assert.ok(
    BASE && OTHER && SITE && OUT && process.env.MW_CHECK_FRAME,
    'MW_WEB_URL, MW_WEB_OTHER_URL, MW_WEB_SITE, MW_WEB_OUT and MW_CHECK_FRAME must be set',
  );
  browser = await launchBrowser(path.join(PROFILE, 'headless'));
});
after(() => browser?.close());

function checkFrame(png) {
  const run = spawnSync(process.env.MW_CHECK_FRAME, [png], { encoding: 'utf8', timeout: STATE_MS });
  return { status: run.status, said: `${run.stdout}${run.stderr}`.trim() };
}

// After Escape: the program ended with 0 and the page says so.
async function assertEnded(page) {
  const ended = await waitForState(page, ['ended', 'failed']);
  assert.deepEqual(ended, { state: 'ended', exitStatus: '0', message: 'main_windows has ended.' });
}

async function running(pagePath, before, device) {
  const opened = await openPage(browser, new URL(pagePath, BASE).href, before, device);
  const shown = await waitForState(opened.page, ['running', 'ended', 'failed']);
  assert.equal(shown.state, 'running', `the page says: ${shown.message}`);
  return opened;
}

test('the canvas shows the reference frame, with a magenta read-out the page can keep up with', within(6), async (t) => {
  const { page, problems, close } = await running('./', recordFrameStarts);
  try {
    await page.mouse.move(0, 0); // nowhere near the canvas
    // A window closed, so that the read-out shows a whole one's count.
    await page.waitForFunction(() => window.frameStarts.at(-1) - window.frameStarts[0] > 1002, { timeout: STATE_MS });
    const size = await page.$eval('canvas', (canvas) => [canvas.width, canvas.height]);
    assert.deepEqual(size, [LOOK.window_width, LOOK.window_height], "the program's own window size");

    const shotPath = path.join(OUT, 'canvas.png');
    const shot = await shootCanvas(browser, page, shotPath);
    await page.screenshot({ path: path.join(OUT, 'page.png') });
    // Every frame the read-out in the shot can have counted is among these.
    const starts = await page.evaluate(() => window.frameStarts);
    const allowed = mostFramesCounted(starts);

    const check = checkFrame(shotPath);
    assert.equal(check.status, 0, `check_frame ${shotPath}: ${check.said}`);
    const readOut = readReadOut(shot, GLYPHS);
    const rate = Math.round(((starts.length - 1) * 1000) / (starts.at(-1) - starts[0]));
    t.diagnostic(`read-out "${readOut}"; the page's frames allow ${allowed} in a window, ${rate} a second on average`);
    const shows = /^FPS:(\d+)$/.exec(readOut);
    assert.ok(shows, `the read-out reads "${readOut}"`);
    const fps = Number(shows[1]);
    assert.ok(fps >= 1 && fps <= allowed, `read-out ${fps}, at most ${allowed} frames in a window of the page's`);
    assert.deepEqual(problems, [], 'console errors');
  } finally {
    await close();
  }
});

test('a page on one origin runs with its files from another whose server allows it, and Escape ends it', within(6), async () => {
  const { page, problems, close } = await running(new URL('split/', OTHER).href);
  try {
    const fetched = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));
    for (const file of ['main_windows.js', 'main_windows.wasm', 'main_windows.data']) {
      assert.ok(fetched.includes(new URL(file, BASE).href), `${file} from ${BASE}: ${fetched}`);
    }
    const shotPath = path.join(OUT, 'canvas-split.png');
    await shootCanvas(browser, page, shotPath);
    const check = checkFrame(shotPath);
    assert.equal(check.status, 0, `check_frame ${shotPath}: ${check.said}`);
    await page.keyboard.press('Escape');
    await assertEnded(page);
    assert.deepEqual(problems, [], 'console errors');
  } finally {
    await close();
  }
});

test('other keys, clicks and taps do nothing; Escape ends the program with status 0 and the page says so', within(17), async () => {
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
      await afterFrames(page);
      const state = await page.evaluate(() => document.body.dataset.state);
      assert.equal(state, 'running', `after ${what}`);
    }
    await page.mouse.move(0, 0);
    const shotPath = path.join(OUT, 'canvas-after-input.png');
    await shootCanvas(browser, page, shotPath);
    const check = checkFrame(shotPath);
    assert.equal(check.status, 0, `the frame after the input, check_frame ${shotPath}: ${check.said}`);

    await page.keyboard.press('Escape');
    await assertEnded(page);
    assert.deepEqual(problems, [], 'console errors');
  } finally {
    await close();
  }
});

// Every keydown the page gets, kept before any of the page's own listeners
// sees it, so that what they did with it can be read afterwards.
function keepKeyDowns() {
  window.keyDowns = [];
  window.addEventListener('keydown', (event) => window.keyDowns.push(event), true);
}

test('the page leaves the browser its keys, Tab moves the focus, and Escape still ends the program', within(15), async () => {
  const { page, problems, close } = await running('./', keepKeyDowns);
  try {
    const browserKeys = [
      ['F5'],
      ['Control', 'KeyR'],
      ['Control', 'KeyL'],
      ['F12'],
      ['Tab'],
      ['Backspace'],
      ['ArrowUp'],
      ['ArrowDown'],
      ['ArrowLeft'],
      ['ArrowRight'],
      ['PageUp'],
      ['PageDown'],
    ];
    for (const keys of browserKeys) {
      for (const key of keys) await page.keyboard.down(key);
      for (const key of [...keys].reverse()) await page.keyboard.up(key);
      await afterFrames(page);
      const seen = await page.evaluate(() => {
        const last = window.keyDowns.at(-1);
        return { code: last?.code, prevented: last?.defaultPrevented, state: document.body.dataset.state };
      });
      const what = keys.join('+');
      assert.deepEqual(seen, { code: keys.at(-1), prevented: false, state: 'running' }, `after ${what}`);
      if (what === 'Tab') {
        // The End button, the one control while the program runs.
        assert.equal(await page.evaluate(() => document.activeElement.id), 'end', 'the focus after Tab');
      }
    }

    await page.keyboard.press('Escape');
    await assertEnded(page);
    assert.deepEqual(problems, [], 'console errors');
  } finally {
    await close();
  }
});

test('pressed on a real keyboard, F5 and Ctrl+R reload the page and Escape ends the program', within(20), async () => {
  assert.ok(process.env.DISPLAY, 'DISPLAY must name an X display');
  const onX = await launchBrowser(path.join(PROFILE, 'x'), { onX: true });
  try {
    const [page] = await onX.pages();
    await page.goto(BASE, { timeout: STATE_MS });
    for (const key of ['F5', 'ctrl+r']) {
      const shown = await waitForState(page, ['running', 'ended', 'failed']);
      assert.equal(shown.state, 'running', `the page says: ${shown.message}`);
      const reloaded = page.waitForNavigation({ timeout: STATE_MS }).then(
        () => true,
        () => false,
      );
      await pressOnX(onX, page, key);
      assert.ok(await reloaded, `${key} reloads the page`);
    }
    const shown = await waitForState(page, ['running', 'ended', 'failed']);
    assert.equal(shown.state, 'running', `the page says: ${shown.message}`);
    await pressOnX(onX, page, 'Escape');
    await assertEnded(page);
  } finally {
    await onX.close();
  }
});

// Phones as Chromium emulates them, upright; each is turned on its side too.
const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1';
const PHONES = [
  { name: 'Pixel 7', width: 412, height: 915, deviceScaleFactor: 2.625, userAgent: ANDROID },
  { name: 'an iPhone', width: 390, height: 844, deviceScaleFactor: 3, userAgent: IPHONE },
  { name: 'a 360×640 phone', width: 360, height: 640, deviceScaleFactor: 3, userAgent: ANDROID },
];

function phone({ width, height, deviceScaleFactor, userAgent }, landscape) {
  const [w, h] = landscape ? [height, width] : [width, height];
  return {
    viewport: { width: w, height: h, deviceScaleFactor, isMobile: true, hasTouch: true, isLandscape: landscape },
    userAgent,
  };
}

// How the page shows the canvas on its screen.
function presentation(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('canvas');
    const box = canvas.getBoundingClientRect();
    const root = document.documentElement;
    return {
      box: { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height },
      screen: { width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio },
      scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight,
      rendering: getComputedStyle(canvas).imageRendering,
      store: [canvas.width, canvas.height],
      end: document.getElementById('end').getBoundingClientRect().bottom,
    };
  });
}

function assertFits(shown, what) {
  const { box, screen } = shown;
  assert.ok(box.left >= 0 && box.top >= 0 && box.right <= screen.width && box.bottom <= screen.height,
    `${what}: the canvas ${JSON.stringify(box)} inside the ${screen.width}×${screen.height} screen`);
  assert.ok(shown.end <= screen.height, `${what}: the End button on the screen`);
  assert.equal(shown.scrolls, false, `${what}: the page scrolls`);
  const shape = LOOK.window_width / LOOK.window_height;
  assert.ok(Math.abs(box.width / box.height - shape) < 0.005, `${what}: the window's shape, not ${box.width}×${box.height}`);
  assert.equal(shown.rendering, 'pixelated', `${what}: image-rendering`);
  // Large: at least 80 % of the screen along the side that limits it.
  const share = Math.max(box.width / screen.width, box.height / screen.height);
  assert.ok(share >= 0.8, `${what}: the canvas takes ${Math.round(share * 100)} % of the screen`);
  // Crisp: each program pixel a whole block of device pixels.
  const perPixel = (box.width * screen.ratio) / LOOK.window_width;
  assert.ok(Math.abs(perPixel - Math.round(perPixel)) < 1e-3, `${what}: ${perPixel} device pixels per pixel`);
  // Scaled by the program, not by the browser: the backing store of the
  // WebGL canvas is its shown size in device pixels.
  const store = [Math.round(box.width * screen.ratio), Math.round(box.height * screen.ratio)];
  assert.deepEqual(shown.store, store, `${what}: the canvas's backing store`);
}

test('on phones, upright and turned, the canvas fills the screen without scrolling, crisp, with the same frame', within(12 * PHONES.length), async (t) => {
  for (const device of PHONES) {
    await t.test(device.name, within(12), async () => {
      const { page, problems, close } = await running('./', undefined, phone(device, false));
      try {
        for (const landscape of [false, true]) {
          const what = `${device.name} ${landscape ? 'landscape' : 'portrait'}`;
          // Turned in place, as a phone turns: the page must fit itself again.
          if (landscape) await page.emulate(phone(device, true));
          // The turn has reached the page, and it and the program have fitted to it.
          await page.waitForFunction((turned) => matchMedia('(orientation: landscape)').matches === turned,
            { timeout: STATE_MS }, landscape);
          await afterFrames(page);
          assertFits(await presentation(page), what);
          const name = `${device.name.replace(/\W+/g, '-')}-${landscape ? 'landscape' : 'portrait'}`;
          await page.screenshot({ path: path.join(OUT, `phone-${name}.png`) });
          const shotPath = path.join(OUT, `canvas-${name}.png`);
          await shootCanvas(browser, page, shotPath);
          const check = checkFrame(shotPath);
          assert.equal(check.status, 0, `${what}: check_frame ${shotPath}: ${check.said}`);
        }
        assert.deepEqual(problems, [], 'console errors');
      } finally {
        await close();
      }
    });
  }
});

// The sum of the layout shifts the page has painted so far: the browser keeps
// them from the page's start, and gives them to a buffered observer at once.
function layoutShiftSoFar() {
  const observer = new PerformanceObserver(() => {});
  observer.observe({ type: 'layout-shift', buffered: true });
  const sum = observer.takeRecords().reduce((total, entry) => total + entry.value, 0);
  observer.disconnect();
  return sum;
}

test('nothing on the page moves while it loads and the program starts: CLS 0 on a phone and a desktop', within(6), async (t) => {
  for (const [what, device] of [['Pixel 7', phone(PHONES[0], false)], ['an 800×600 window', undefined]]) {
    await t.test(what, within(3), async () => {
      const { page, close } = await running('./', undefined, device);
      try {
        await afterFrames(page); // the program's first frames painted
        assert.equal(await page.evaluate(layoutShiftSoFar), 0, 'the layout shifts');
      } finally {
        await close();
      }
    });
  }
});

// Ends the program from the End button, as a phone user does or as a keyboard
// user does who has moved the focus there.
const ENDINGS = [
  ['a tap', (page) => page.tap('#end')],
  ['Tab and Enter', async (page) => {
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
  }],
];

test('the End button ends the program with 0, and Start it again starts it anew', within(6 * ENDINGS.length), async (t) => {
  for (const [how, end] of ENDINGS) {
    await t.test(how, within(6), async () => {
      const { page, problems, close } = await running('./', undefined, phone(PHONES[0], false));
      try {
        await end(page);
        await assertEnded(page);
        const buttons = await page.evaluate(() =>
          ['end', 'again'].map((id) => document.getElementById(id).checkVisibility()));
        assert.deepEqual(buttons, [false, true], 'End hidden and Start it again shown once it has ended');
        // The reload it makes, and not the ended page it replaces.
        await Promise.all([page.waitForNavigation({ timeout: STATE_MS }), page.tap('#again')]);
        const shown = await waitForState(page, ['running', 'ended', 'failed']);
        assert.equal(shown.state, 'running', `started again, the page says: ${shown.message}`);
        assert.deepEqual(problems, [], 'console errors');
      } finally {
        await close();
      }
    });
  }
});

// The accessibility tree as the browser builds it, flattened.
function flatten(node) {
  return node ? [node, ...(node.children ?? []).flatMap(flatten)] : [];
}

test('a screen reader hears what the canvas shows and the status line as it changes', within(3), async () => {
  const { page, close } = await running('./');
  try {
    const nodes = flatten(await page.accessibility.snapshot({ interestingOnly: false }));
    const image = nodes.find((node) => node.role === 'image' || node.role === 'img');
    assert.match(image?.name ?? '', new RegExp(`SDL logo.*${literally(LOOK.caption)}.*frame-rate`), 'the canvas has a name saying what it shows');
    const live = await page.$eval('#status', (status) => [status.getAttribute('role'), status.ariaLive]);
    assert.deepEqual(live, ['status', 'polite'], 'the status line is a polite live region');
    assert.ok(nodes.some((node) => node.role === 'button' && node.name === 'End the program'), 'the End button');
    const head = await page.evaluate(() => [document.title, document.querySelector('meta[name=description]')?.content]);
    assert.ok(head.every((text) => text && text.length > 20), `title and description: ${head}`);
  } finally {
    await close();
  }
});

function loseContext() {
  const canvas = document.querySelector('canvas');
  const context = canvas.getContext('webgl') ?? canvas.getContext('webgl2');
  context.getExtension('WEBGL_lose_context').loseContext();
}

// Each case has room of its own for its waits.
test('a page that cannot start, or stops, says why, and that first word stays', async (t) => {
  const misServed = await startProxy(BASE);
  misServed.spoil('/main_windows.js', 'as-text');
  const notStarted = (why) => new RegExp(`^main_windows could not start:\n${why}$`);
  const stopped = (why) => new RegExp(`^main_windows stopped:\n${why}$`);
  const notFound = (file) => notStarted(`main_windows\\.${file} could not be fetched: HTTP 404 Not Found`);
  const origin = (url) => new URL(url).origin.replaceAll('.', '\\.');
  const noFont = notStarted(`main_windows: cannot open font data/${literally(LOOK.font_file)}: .+`);
  const cases = [
    { name: 'no main_windows.js', url: 'nojs/', says: notFound('js') },
    {
      name: 'main_windows.js sent as text/plain with nosniff',
      url: misServed.url,
      says: notStarted(
        'main_windows\\.js came as text/plain \\(HTTP 200 OK\\), ' +
          'and the browser runs a script only if it comes as JavaScript',
      ),
    },
    {
      name: 'the page opened as a file',
      url: pathToFileURL(path.join(SITE, 'index.html')).href,
      says: notStarted('.+: open this page from a web server, for example scripts/serve-web'),
    },
    { name: 'no main_windows.wasm', url: 'nowasm/', says: notFound('wasm') },
    { name: 'no main_windows.data', url: 'nodata/', says: notFound('data') },
    {
      name: 'the files on another origin whose server does not allow the page',
      url: 'split/',
      says: notStarted(
        `main_windows\\.wasm could not be fetched from ${origin(OTHER)}: blocked: the server of ${origin(OTHER)} ` +
          `does not allow this page, on ${origin(BASE)}, to fetch it`,
      ),
    },
    {
      name: 'no main_windows.wasm on another origin whose server allows the page',
      url: new URL('split-nowasm/', OTHER).href,
      says: notStarted(`main_windows\\.wasm could not be fetched from ${origin(BASE)}: HTTP 404 Not Found`),
    },
    { name: 'a font missing from the data', url: 'nofont/', says: noFont, exitStatus: '1' },
    {
      // The font is the last file packed in the .data, so it is what the cut shortens.
      name: 'main_windows.data cut short',
      url: 'cutdata/',
      says: noFont,
      exitStatus: '1',
    },
    {
      // On the desktop SDL_image's reader can leave libpng looping for ever
      // on a chunk that runs past the end of the file: the page must not hang.
      name: 'a logo cut short in the data',
      url: 'cutlogo/',
      says: notStarted(`main_windows: .*data/${literally(LOOK.logo_file)}.*`),
      exitStatus: '1',
    },
    {
      name: 'a font in the data that draws nothing',
      url: 'font-no_ink/',
      says: notStarted(
        `main_windows: cannot open font data/${literally(LOOK.font_file)}: the font draws nothing for "${literally(LOOK.caption[0])}" in "${literally(LOOK.caption)}"`,
      ),
      exitStatus: '1',
    },
    {
      name: 'a font in the data whose caption would end far past the window',
      url: 'font-widest_advances/',
      says: notStarted(
        `main_windows: cannot open font data/${literally(LOOK.font_file)}: "${literally(LOOK.caption)}" would end at x = \\d+, past the window's ${LOOK.window_width}`,
      ),
      exitStatus: '1',
    },
    {
      name: 'no canvas context',
      url: './',
      before: () => {
        HTMLCanvasElement.prototype.getContext = () => null;
      },
      says: stopped(
        'the browser gives the page no graphics context to draw with, neither WebGL nor 2D: ' +
          'allow the page to draw, then reload it',
      ),
    },
    {
      name: 'the WebGL context lost while it runs',
      url: './',
      whileRunning: loseContext,
      says: stopped('the graphics context was lost: .+ Reload the page to start it again\\.'),
    },
  ];
  try {
    for (const c of cases) {
      await t.test(c.name, within(4), async () => {
        const { page, close } = await openPage(browser, new URL(c.url, BASE).href, c.before);
        try {
          if (c.whileRunning) {
            const shown = await waitForState(page, ['running', 'ended', 'failed']);
            assert.equal(shown.state, 'running', `the page says: ${shown.message}`);
            await page.evaluate(c.whileRunning);
          }
          const shown = await waitForState(page, ['ended', 'failed']);
          assert.equal(shown.state, 'failed', `the page says: ${shown.message}`);
          assert.match(shown.message, c.says);
          assert.equal(shown.exitStatus, c.exitStatus);
          // Whatever fails after it, or ends the program, says less.
          await page.keyboard.press('Escape');
          await afterFrames(page);
          assert.equal(await page.evaluate(() => document.getElementById('status').innerText), shown.message);
        } finally {
          await close();
        }
      });
    }
  } finally {
    await misServed.close();
  }
});
