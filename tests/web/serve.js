// A small static server for the page, on 127.0.0.1 unless asked otherwise.
// Used by the browser tests (a free port) and by tools/web.sh for playing.
// It sends validators (a reload costs a 304 per file) and compresses what
// compresses, from a precompressed .gz beside the file when there is one.
// It serves the page's own files only (the page, its worker and what the
// worker keeps), never the rest of a build folder, and never a link.
'use strict';
const crypto = require('crypto');
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.ico', '.webmanifest', '.json']);

// What was read and compressed, while the file stays the same.
const memo = new Map();

// The file's descriptor, opened without following a link; null for a link,
// a folder or anything else that is not a plain file.
function openPlain(file) {
  let fd;
  try {
    fd = fs.openSync(file, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK);
  } catch (error) {
    return null;
  }
  const stat = fs.fstatSync(fd);
  if (stat.isFile()) return { fd, stat };
  fs.closeSync(fd);
  return null;
}

function readPlain(file) {
  const opened = openPlain(file);
  if (!opened) return null;
  try {
    return { body: fs.readFileSync(opened.fd), stat: opened.stat };
  } finally {
    fs.closeSync(opened.fd);
  }
}

const builtFiles = ['fathomdrift.js', 'fathomdrift.wasm', 'fathomdrift.data'];

// The page's own files: the page, its worker and the files the worker
// keeps (its list, written by make-offline.js); without a worker, the
// page and the three built files.
function pageFiles(root, page) {
  const names = new Set([page, ...builtFiles]);
  const worker = readPlain(path.join(root, 'sw.js'));
  if (worker) {
    const listed = /^const FILES = (\[.*\]);$/m.exec(worker.body.toString('utf8'));
    if (listed) {
      names.add('sw.js');
      for (const name of JSON.parse(listed[1])) if (name !== './') names.add(name);
    }
  }
  return names;
}

function entry(file, opened) {
  const stat = opened.stat;
  const known = memo.get(file);
  if (known && known.mtimeMs === stat.mtimeMs && known.size === stat.size) return known;
  const body = fs.readFileSync(opened.fd);
  const made = {
    mtimeMs: stat.mtimeMs,
    size: stat.size,
    body,
    // Weak: the gzip and the plain body share it.
    etag: 'W/"' + crypto.createHash('sha1').update(body).digest('base64url') + '"',
    modified: new Date(Math.floor(stat.mtimeMs / 1000) * 1000).toUTCString(),
    gzip: null,
  };
  if (compressible.has(path.extname(file))) {
    let gz = null;
    const packed = readPlain(file + '.gz');
    if (packed && packed.stat.mtimeMs >= stat.mtimeMs) gz = packed.body;
    made.gzip = gz || zlib.gzipSync(body, { level: 6 });
  }
  memo.set(file, made);
  return made;
}

// Serves the files directly in folder, nothing below or above it.
function serve(folder, port, host = '127.0.0.1') {
  const root = path.resolve(folder);
  const page = readPlain(path.join(root, 'index.html')) ? 'index.html' : 'fathomdrift.html';
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).slice(1);
    } catch (error) {
      response.writeHead(400).end();
      return;
    }
    if (name === '') name = page;
    if (name.includes('/') || name.includes('\\') || name.startsWith('.') ||
        (request.method !== 'GET' && request.method !== 'HEAD') || !pageFiles(root, page).has(name)) {
      response.writeHead(404).end();
      return;
    }
    const file = path.join(root, name);
    let found;
    const opened = openPlain(file);
    try {
      if (!opened) throw new Error('not a plain file');
      found = entry(file, opened);
    } catch (error) {
      response.writeHead(404).end();
      return;
    } finally {
      if (opened) fs.closeSync(opened.fd);
    }
    const headers = {
      'Content-Type': types[path.extname(name)] || 'application/octet-stream',
      // Kept, but asked about again each time: a 304 when unchanged.
      'Cache-Control': 'no-cache',
      'ETag': found.etag,
      'Last-Modified': found.modified,
      'Vary': 'Accept-Encoding',
      // Cross-origin isolated: the page's clock then counts in microseconds
      // (the pass figures), not in Chromium's 0.1 ms steps.
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
    };
    if (name === 'sw.js') headers['Service-Worker-Allowed'] = '/';
    const match = request.headers['if-none-match'];
    const since = request.headers['if-modified-since'];
    if ((match && match.split(/\s*,\s*/).includes(found.etag)) ||
        (!match && since && Date.parse(since) >= Date.parse(found.modified))) {
      response.writeHead(304, headers).end();
      return;
    }
    let body = found.body;
    if (found.gzip && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = found.gzip;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    for (const [key, value] of Object.entries(headers)) response.setHeader(key, value);
    response.writeHead(200);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const folder = process.argv[2] || '.';
  const port = Number(process.argv[3] || 8018);
  const host = process.argv[4] || '127.0.0.1';
  serve(folder, port, host).then((server) => {
    const port = server.address().port;
    let hosts = [host.includes(':') ? `[${host}]` : host];
    if (host === '0.0.0.0' || host === '::') {
      hosts = Object.values(require('os').networkInterfaces()).flat()
        .filter((a) => a.family === 'IPv4').map((a) => a.address);
    }
    console.log(`Fathomdrift: open ${hosts.map((h) => `http://${h}:${port}/`).join(' or ')} (Ctrl+C stops)`);
    if (host !== '127.0.0.1' && host !== 'localhost' && host !== '::1')
      console.log('Served to other devices: browsers keep the offline copy and the install only on https or on localhost.');
  }, (error) => {
    console.error(`fathomdrift: cannot serve on ${host}:${port}: ${error.message}`);
    process.exit(1);
  });
}
