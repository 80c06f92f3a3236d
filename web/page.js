// The page's jobs besides holding the canvas: say what became of the
// program, since a blank canvas says nothing, and leave the browser its keys.
var canvas = document.getElementById('canvas');
var statusLine = document.getElementById('status');
var lastError = '';
// The first word on how the program ended is the one that stays: what goes
// wrong after a failure follows from it, and says less.
var settled = false;

function show(state, text) {
  document.body.dataset.state = state;
  statusLine.textContent = text;
}

// HEADING and WHY, a text or the promise of one, once WHY is known.
function settle(state, heading, why) {
  if (settled) return;
  settled = true;
  Promise.resolve(why).then(function (text) { show(state, heading + text); });
}

function couldNotStart(why) { settle('failed', 'main_windows could not start:\n', why); }
function stopped(why) { settle('failed', 'main_windows stopped:\n', why); }

// Where a file of the program is: beside its script, which a deployment
// may serve from another origin than the page's.
function located(name) {
  return new URL(name, document.querySelector('script[src*="main_windows.js"]').src);
}

// The first of NAMES that the server does not hand over as the page needs
// it, and how; WHY when they all come. Asked only once something failed.
async function whichFile(names, why) {
  if (location.protocol === 'file:') {
    return 'a page opened as a file cannot fetch its files: open this page from a web server, ' +
      'for example scripts/serve-web';
  }
  for (const name of names) {
    const url = located(name);
    const file = url.pathname.split('/').pop();
    const other = url.origin !== location.origin;
    const from = other ? ' from ' + url.origin : '';
    let response;
    try {
      response = await fetch(url, { cache: 'no-store' });
    } catch (error) {
      // Without the server's leave a page may not read a file of another
      // origin, nor its status; a server that answers a request the page
      // cannot read (no-cors) is one that did not give it.
      const answers = other && await fetch(url, { mode: 'no-cors', cache: 'no-store' }).then(
        function () { return true; }, function () { return false; });
      if (answers) {
        return file + ' could not be fetched from ' + url.origin + ': blocked: the server of ' + url.origin +
          ' does not allow this page, on ' + location.origin + ', to fetch it';
      }
      return file + ' could not be fetched' + from + ': ' + error.message;
    }
    if (response.body) response.body.cancel();
    const status = 'HTTP ' + response.status + (response.statusText ? ' ' + response.statusText : '');
    if (!response.ok) return file + ' could not be fetched' + from + ': ' + status;
    const type = response.headers.get('Content-Type') || 'no type';
    if (file.endsWith('.js') && !/javascript/i.test(type)) {
      return file + ' came as ' + type + ' (' + status + '), and the browser runs a script only if it ' +
        'comes as JavaScript';
    }
  }
  return why;
}

// A canvas that gives the program nothing to draw with fails only at its
// first frame, in SDL's own code.
function whyRunning(why) {
  const probe = document.createElement('canvas');
  if (probe.getContext('webgl') || probe.getContext('2d')) return why;
  return 'the browser gives the page no graphics context to draw with, neither WebGL nor 2D: ' +
    'allow the page to draw, then reload it';
}

function failed(why) {
  if (document.body.dataset.state === 'running') {
    stopped(whyRunning(why));
  } else {
    couldNotStart(whichFile(['main_windows.wasm', 'main_windows.data'], why));
  }
}

// The program's window stays 320×480; the page shows it as large as the
// screen allows, in whole device pixels per program pixel wherever that
// keeps most of the largest fit (WHOLE_AT of its width), so that every stroke
// of the pixel font is as wide as the others. The stage's size comes from
// the observer, so that fitting never makes the browser lay out the page
// again halfway; the canvas shows only once fitted, so it never moves.
// The program may make the canvas's backing store larger than its window
// (frame_loop.cpp), so the window's size is taken before it runs.
var WHOLE_AT = 0.6;
var FRAME = { width: canvas.width, height: canvas.height };
function fitCanvas(stage) {
  const ratio = window.devicePixelRatio || 1;
  const largest = Math.min(stage.width / FRAME.width, stage.height / FRAME.height);
  const whole = Math.floor(largest * ratio);
  const scale = whole >= 1 && whole >= WHOLE_AT * largest * ratio ? whole / ratio : largest;
  canvas.style.width = FRAME.width * scale + 'px';
  canvas.style.height = FRAME.height * scale + 'px';
  canvas.dataset.fitted = '';
  if (document.body.dataset.state === 'running') Module._fit_frame();
}
new ResizeObserver(function (entries) { fitCanvas(entries[0].contentRect); })
  .observe(document.getElementById('stage'));

// Loading progress, in bytes of the wasm and the data together; their sizes
// are written into the page when the site is built.
var sizes = { wasm: Number(document.body.dataset.wasmBytes), data: Number(document.body.dataset.dataBytes) };
var loaded = { wasm: 0, data: 0 };
function showProgress() {
  const loadBytes = sizes.wasm + sizes.data;
  if (document.body.dataset.state !== 'loading' || !loadBytes) return;
  const kB = function (bytes) { return Math.round(bytes / 1000); };
  statusLine.textContent = 'Loading… ' + kB(loaded.wasm + loaded.data) + ' of ' + kB(loadBytes) + ' kB';
}

// The wasm fetched by the page, so that its bytes can be counted as they
// come; the browser still compiles it while it downloads.
async function fetchCounted(name, onBytes) {
  const response = await fetch(located(name));
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  let length = 0;
  const counted = response.body.pipeThrough(new TransformStream({
    transform: function (chunk, controller) {
      length += chunk.length;
      onBytes(length);
      controller.enqueue(chunk);
    },
  }));
  return new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
}

// The program's window closes as a desktop one would: the quit event.
document.getElementById('end').addEventListener('click', function () { Module._end_program(); });
// An installed page has no reload button of its own.
document.getElementById('again').addEventListener('click', function () { location.reload(); });

canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

// A new build, once the worker has it whole, goes live at the next open or
// reload of the page (sw.js); meanwhile the page offers it, and never forces
// it on a program that runs.
function offerNewBuild(registration) {
  const offer = document.getElementById('update');
  const showIfReady = function () {
    if (registration.waiting && navigator.serviceWorker.controller) offer.hidden = false;
  };
  showIfReady();
  registration.addEventListener('updatefound', function () {
    registration.installing.addEventListener('statechange', showIfReady);
  });
  offer.querySelector('button').addEventListener('click', function () { location.reload(); });
}

// A page loaded once starts again at once, and without the network (sw.js);
// registered once the program has what it needs, so as not to slow its
// first start. The worker keeps the files of its own origin only, so a page
// whose files come from another has none.
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  window.addEventListener('load', function () {
    if (located('main_windows.js').origin !== location.origin) return;
    navigator.serviceWorker.register('sw.js').then(offerNewBuild, function (error) {
      console.warn('no offline start: ' + error.message);
    });
  });
}

var Module = {
  canvas: canvas,
  locateFile: function (name) { return located(name).href; },
  print: function (text) { console.log(text); },
  // The program says why it cannot start on one line of stderr.
  printErr: function (text) { lastError = text; console.error(text); },
  setStatus: function (text) {
    const data = /^Downloading data\.\.\. \((\d+)\/(\d+)\)$/.exec(text);
    if (data && Number(data[2]) > 0) {
      loaded.data = Math.min(1, Number(data[1]) / Number(data[2])) * sizes.data;
      showProgress();
    }
  },
  instantiateWasm: function (imports, receive) {
    fetchCounted('main_windows.wasm', function (bytes) { loaded.wasm = bytes; showProgress(); })
      .then(function (response) { return WebAssembly.instantiateStreaming(response, imports); })
      .then(function (result) { receive(result.instance, result.module); })
      .catch(function (error) { failed(String(error)); });
    return {};
  },
  onRuntimeInitialized: function () { if (!settled) show('running', ''); },
  onExit: function (status) {
    document.body.dataset.exitStatus = status;
    if (status === 0) {
      settle('ended', 'main_windows has ended.', '');
    } else {
      couldNotStart(lastError || 'exit status ' + status);
    }
  },
  onAbort: function (what) { failed(String(what)); },
};

// A script that cannot be had, and a data file that cannot be fetched,
// end in errors nobody catches; so do the program's own once it runs.
// Newer Emscriptens fetch the data file with a promise that nothing awaits,
// so its failure comes as a rejection nobody handles.
window.addEventListener('error', function (event) {
  if (event.target instanceof HTMLScriptElement) {
    couldNotStart(whichFile([event.target.getAttribute('src')], 'cannot load ' + event.target.src));
  } else {
    failed(event.message);
  }
}, true);
window.addEventListener('unhandledrejection', function (event) {
  failed(event.reason instanceof Error ? event.reason.message : String(event.reason));
});

// SDL does not come back from a lost context: its frames go on, unseen,
// until the page is loaded anew.
canvas.addEventListener('webglcontextlost', function () {
  stopped('the graphics context was lost: the browser took WebGL back from the page, as it does after ' +
    'a graphics driver reset or when too many pages draw at once. Reload the page to start it again.');
});

// The program reacts to Escape alone, but SDL would keep every key from the
// browser: reload, the address bar, developer tools, Tab. Only Escape (the
// key in its place, as SDL reads it) goes on to the program.
['keydown', 'keypress', 'keyup'].forEach(function (type) {
  window.addEventListener(type, function (event) {
    if (event.code !== 'Escape') event.stopImmediatePropagation();
  }, true);
});
