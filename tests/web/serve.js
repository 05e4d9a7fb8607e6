// A small static server for the page, on 127.0.0.1 only. Used by the browser
// test (a free port) and by tools/web.sh for playing.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// Serves the files directly in folder, nothing below or above it.
function serve(folder, port) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname).slice(1);
    if (name === '') name = 'fathomdrift.html';
    if (name.includes('/') || name.includes('\\') || name.startsWith('.')) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(path.join(root, name), (error, body) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': types[path.extname(name)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        // Cross-origin isolated: the page's clock then counts in microseconds
        // (the pass figures), not in Chromium's 0.1 ms steps.
        'Cross-Origin-Opener-Policy': 'same-origin',
        'Cross-Origin-Embedder-Policy': 'require-corp',
      });
      response.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const folder = process.argv[2] || '.';
  const port = Number(process.argv[3] || 8018);
  serve(folder, port).then((server) => {
    console.log(`Fathomdrift: open http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  }, (error) => {
    console.error(`fathomdrift: cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
