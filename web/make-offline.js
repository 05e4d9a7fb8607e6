// Makes the built page installable and playable offline: copies the page's
// own files (platform/web/page/) beside the built ones and writes sw.js, whose
// version is a hash of every file it keeps, so any change of the build makes
// a new version.
//   node make-offline.js BUILD            in place (build-web/)
//   node make-offline.js --dist BUILD DIR a static folder for any web host:
//                                         the page as index.html, and each
//                                         text-like file also as .gz and .br
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const here = __dirname;
const built = ['fathomdrift.js', 'fathomdrift.wasm', 'fathomdrift.data'];
const own = fs.readdirSync(path.join(here, '..', 'platform', 'web', 'page')).sort();
// What the service worker keeps; './' is the page itself.
const kept = ['./', ...built, ...own];
const compressible = /\.(html|js|wasm|data|webmanifest|ico|json|css|svg)$/;

function writeWorker(folder, page) {
  const hash = crypto.createHash('sha256');
  // Each kept file's own SHA-256, which the worker checks what it keeps by.
  const sums = {};
  for (const name of [page, ...built, ...own]) {
    const body = fs.readFileSync(path.join(folder, name));
    hash.update(name + '\0');
    hash.update(body);
    sums[name === page ? './' : name] = crypto.createHash('sha256').update(body).digest('hex');
  }
  const template = fs.readFileSync(path.join(here, 'sw.js'), 'utf8');
  hash.update(template);
  const version = hash.digest('hex').substring(0, 16);
  const worker = template.replace('@VERSION@', version).replace('@FILES@', JSON.stringify(kept))
    .replace('@SUMS@', JSON.stringify(sums));
  fs.writeFileSync(path.join(folder, 'sw.js'), worker);
  return version;
}

function copyOwn(folder) {
  for (const name of own) fs.copyFileSync(path.join(here, '..', 'platform', 'web', 'page', name), path.join(folder, name));
}

function main(args) {
  if (args[0] === '--dist') {
    const [from, to] = [args[1], args[2]];
    if (!from || !to) throw new Error('usage: make-offline.js --dist BUILD DIR');
    fs.mkdirSync(to, { recursive: true });
    fs.copyFileSync(path.join(from, 'fathomdrift.html'), path.join(to, 'index.html'));
    for (const name of built) fs.copyFileSync(path.join(from, name), path.join(to, name));
    copyOwn(to);
    const version = writeWorker(to, 'index.html');
    for (const name of fs.readdirSync(to)) {
      if (!compressible.test(name)) continue;
      const body = fs.readFileSync(path.join(to, name));
      fs.writeFileSync(path.join(to, name + '.gz'), zlib.gzipSync(body, { level: 9 }));
      fs.writeFileSync(path.join(to, name + '.br'), zlib.brotliCompressSync(body, {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length } }));
    }
    console.log(`fathomdrift: the page (version ${version}) is in ${path.resolve(to)}`);
    return;
  }
  const folder = args[0];
  if (!folder) throw new Error('usage: make-offline.js BUILD');
  copyOwn(folder);
  writeWorker(folder, 'fathomdrift.html');
}

main(process.argv.slice(2));
