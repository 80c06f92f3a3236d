// A server of the tests' own, for what python's http.server does not do: the
// page with its script sent as text/plain with nosniff, as a server that does
// not know the type sends it. Only on 127.0.0.1, on a free port.
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';

const SENT = {
  '/': { file: 'index.html', type: 'text/html; charset=utf-8' },
  '/main_windows.js': { file: 'main_windows.js', type: 'text/plain' },
};

// Serves SITE's page and script; resolves to its address and a close().
export function serveScriptAsText(site) {
  const server = http.createServer(async (request, response) => {
    const sent = SENT[new URL(request.url, 'http://127.0.0.1').pathname];
    if (!sent) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await fs.readFile(path.join(site, sent.file));
      response.writeHead(200, { 'Content-Type': sent.type, 'X-Content-Type-Options': 'nosniff' }).end(body);
    } catch (error) {
      response.writeHead(500).end(error.message);
    }
  });
  server.requestTimeout = 10_000;
  server.headersTimeout = 10_000;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => {
          server.closeAllConnections();
          return new Promise((done) => server.close(done));
        },
      });
    });
  });
}
