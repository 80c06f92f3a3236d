// A proxy in front of the tests' nginx (scripts/serve-web) that misbehaves on
// the paths it is told to, as a server or a network can in the middle of a
// deploy: an error status, a connection dropped halfway, a script sent with
// the wrong type. nginx serves a folder as it is and cannot be told this per
// request while a test runs. Only on 127.0.0.1, on a free port.
import http from 'node:http';

// How the proxy answers a path it is told to spoil.
const SPOILERS = {
  500: (response) => response.writeHead(500).end(),
  403: (response) => response.writeHead(403).end(),
  // The headers and a part of the body, then the connection is gone.
  drop: (response, upstream) => {
    response.writeHead(200, { 'Content-Type': upstream.headers['content-type'] });
    upstream.once('data', (chunk) => {
      response.write(chunk.subarray(0, Math.ceil(chunk.length / 2)));
      response.socket.destroy();
    });
  },
  // What a server that does not know the type sends, with nosniff.
  'as-text': (response, upstream) => {
    response.writeHead(upstream.statusCode, { 'Content-Type': 'text/plain', 'X-Content-Type-Options': 'nosniff' });
    upstream.pipe(response);
  },
};

// Forwards to BASE; resolves to its address, `spoil(path, how)` (how: a key
// of SPOILERS, or undefined to forward the path again) and a close().
export function startProxy(base) {
  const spoilt = new Map();
  const server = http.createServer((request, response) => {
    const path = new URL(request.url, base).pathname;
    const how = spoilt.get(path);
    if (how === 500 || how === 403) {
      SPOILERS[how](response);
      request.resume();
      return;
    }
    const headers = { ...request.headers, host: new URL(base).host };
    // A connection of its own each time: Node 19 and later keep connections
    // to nginx alive by default, and one that nginx has closed meanwhile
    // fails the next request through it, as no browser's server would.
    const forwarded = http.request(new URL(request.url, base), { method: request.method, headers, agent: false }, (upstream) => {
      if (how) {
        SPOILERS[how](response, upstream);
        return;
      }
      response.writeHead(upstream.statusCode, upstream.headers);
      upstream.pipe(response);
    });
    forwarded.on('error', () => response.socket?.destroy());
    request.pipe(forwarded);
  });
  server.requestTimeout = 30_000;
  server.headersTimeout = 30_000;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        spoil: (path, how) => (how === undefined ? spoilt.delete(path) : spoilt.set(path, how)),
        close: () => {
          server.closeAllConnections();
          return new Promise((done) => server.close(done));
        },
      });
    });
  });
}
