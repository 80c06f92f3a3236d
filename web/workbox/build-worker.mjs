// Writes the site's service worker: web/sw.js with Workbox's precache
// manifest of SITE's files put in, each with a subresource-integrity hash that
// the worker's install checks every file against, and Workbox's runtime
// copied beside it, so that the worker loads nothing from another host.
//
//   node web/workbox/build-worker.mjs SITE
import { createHash } from 'node:crypto';
import fs from 'node:fs/promises';
import os from 'node:os';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { getManifest, injectManifest } from 'workbox-build';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const { version } = require('workbox-build/package.json');
// The worker's own folder of the runtime, named by its version: a new
// Workbox is a new worker.
const RUNTIME = `workbox-${version}`;
// The order the worker imports them in: each needs those before it.
const MODULES = ['workbox-core', 'workbox-routing', 'workbox-strategies', 'workbox-precaching'];

const site = process.argv[2];
if (!site || process.argv.length > 3) {
  console.error('usage: node web/workbox/build-worker.mjs SITE');
  process.exit(2);
}

async function withIntegrity(entries) {
  const manifest = await Promise.all(
    entries.map(async (entry) => {
      const bytes = await fs.readFile(path.join(site, entry.url));
      return { ...entry, integrity: `sha384-${createHash('sha384').update(bytes).digest('base64')}` };
    }),
  );
  return { manifest, warnings: [] };
}

await fs.mkdir(path.join(site, RUNTIME), { recursive: true });
for (const name of MODULES) {
  await fs.copyFile(require.resolve(`${name}/build/${name}.prod.js`), path.join(site, RUNTIME, `${name}.prod.js`));
}
const options = {
  globDirectory: site,
  // The page and everything it loads; the twins are the server's business,
  // and the worker brings its runtime itself.
  globPatterns: ['index.html', 'page.{js,css}', 'main_windows.{js,wasm,data}', 'manifest.webmanifest', 'icons/*.png'],
  maximumFileSizeToCacheInBytes: 64 * 1024 * 1024,
  manifestTransforms: [withIntegrity],
};
// The build's name, for its cache: a hash of its manifest.
const { manifestEntries } = await getManifest(options);
const build = createHash('sha256').update(JSON.stringify(manifestEntries)).digest('hex').slice(0, 16);
const source = (await fs.readFile(path.join(HERE, '../sw.js'), 'utf8'))
  .replaceAll('@WORKBOX@', RUNTIME)
  .replaceAll('@BUILD@', build);
const work = await fs.mkdtemp(path.join(os.tmpdir(), 'main_windows-sw.'));
const template = path.join(work, 'sw.js');
await fs.writeFile(template, source);
try {
  const { count, size, warnings } = await injectManifest({
    ...options,
    swSrc: template,
    swDest: path.join(site, 'sw.js'),
  });
  for (const warning of warnings) console.error(`build-worker: ${warning}`);
  console.error(`build-worker: ${count} files, ${size} bytes, in the worker's precache`);
} finally {
  await fs.rm(work, { recursive: true });
}
