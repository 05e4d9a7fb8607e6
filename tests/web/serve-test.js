// The page's server serves the page's own files and nothing else of the
// folder it is given (a build folder holds CMakeCache.txt with the source
// and build paths, Makefiles and more), and never a link, not even to a
// page file. Runs under node alone, on a folder it makes.
// Usage: node serve-test.js
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { serve } = require('./serve');

function get(port, name) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: '/' + name }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, body: Buffer.concat(chunks).toString() }));
    }).on('error', reject);
  });
}

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'fathomdrift-serve-'));
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'fathomdrift-outside-'));
  let server;
  try {
    const own = ['fathomdrift.html', 'fathomdrift.js', 'fathomdrift.wasm', 'fathomdrift.data', 'page.js',
      'manifest.webmanifest'];
    for (const name of own) fs.writeFileSync(path.join(folder, name), `the page's ${name}\n`);
    fs.writeFileSync(path.join(folder, 'sw.js'), `'use strict';\nconst VERSION = 'x';\n` +
      `const FILES = ${JSON.stringify(['./', ...own.slice(1)])};\n`);
    for (const name of ['CMakeCache.txt', 'Makefile', 'cmake_install.cmake', 'compile_commands.json',
      'fathomdrift_replay.js', 'data.stamp'])
      fs.writeFileSync(path.join(folder, name), `not the page's: ${folder}\n`);
    fs.writeFileSync(path.join(outside, 'secret'), 'outside\n');
    fs.symlinkSync(path.join(outside, 'secret'), path.join(folder, 'linked.js'));
    fs.symlinkSync('/etc/hostname', path.join(folder, 'hostname'));
    server = await serve(folder, 0);
    const port = server.address().port;
    const cases = [
      ['', 200], ['fathomdrift.html', 200], ['sw.js', 200], ...own.map((name) => [name, 200]),
      ['CMakeCache.txt', 404], ['Makefile', 404], ['cmake_install.cmake', 404],
      ['compile_commands.json', 404], ['fathomdrift_replay.js', 404], ['data.stamp', 404],
      ['linked.js', 404], ['hostname', 404], ['..%2Fetc%2Fhostname', 404], ['data/sounds', 404],
    ];
    for (const [name, status] of cases) {
      const answer = await get(port, name);
      assert.strictEqual(answer.status, status, `/${name}: ${answer.status}`);
      if (status === 200) assert.ok(answer.body.includes("the page's") || name === 'sw.js', `/${name}`);
    }
    // A page file swapped for a link after start: no longer served.
    fs.renameSync(path.join(folder, 'page.js'), path.join(outside, 'page.js'));
    fs.symlinkSync(path.join(outside, 'secret'), path.join(folder, 'page.js'));
    assert.strictEqual((await get(port, 'page.js')).status, 404, 'a page file made a link');
    console.log(`PASS the page's server: ${cases.length + 1} requests, only the page's own files served`);
  } finally {
    if (server) server.close();
    fs.rmSync(folder, { recursive: true, force: true });
    fs.rmSync(outside, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.log(`FAIL the page's server: ${error.message}`);
  process.exitCode = 1;
});
