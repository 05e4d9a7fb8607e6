// The page as an installable app in headless Chromium: on a slow link the
// canvas shows the loading at once; the service worker keeps the build, so
// with the network off (for the page and for the worker) a reload reaches
// the menu and a run plays; a changed build replaces the old cache and is
// announced once. Prints the download sizes and first-frame times.
// Usage: node offline-test.js <build-web folder>
'use strict';
const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('./serve');
const { Menu, Playing, waitFor, call, load, pressKey, launch, stepper } = require('./page-lib');

const built = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const pageFiles = fs.readdirSync(path.join(__dirname, '../../platform/web/page'));
const makeOffline = path.join(__dirname, '../../web/make-offline.js');

// The loading picture (the shell's, over the game's canvas): a frame at 300,360 500x28 in the page's
// light colour, filled from the left in its blue.
async function loadingPicture(page) {
  return page.evaluate(() => {
    const picture = document.getElementById('loading');
    if (picture.hidden) return null;
    const data = picture.getContext('2d').getImageData(300, 360, 500, 28).data;
    const at = (x, y) => data.slice((y * 500 + x) * 4, (y * 500 + x) * 4 + 3);
    const near = (p, c) => Math.abs(p[0] - c[0]) + Math.abs(p[1] - c[1]) + Math.abs(p[2] - c[2]) < 30;
    if (!near(at(0, 14), [207, 227, 239]) || !near(at(499, 14), [207, 227, 239])) return null;
    let filled = 0;
    for (let x = 4; x < 496; ++x) if (near(at(x, 14), [57, 144, 198])) ++filled;
    return { filled: filled / 492 };
  });
}

const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;

async function main() {
  let server, browser;
  const step = stepper();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'fathomdrift-offline-'));
  try {
    for (const name of ['fathomdrift.html', 'fathomdrift.js', 'fathomdrift.wasm', 'fathomdrift.data', 'sw.js', ...pageFiles])
      fs.copyFileSync(path.join(built, name), path.join(folder, name));
    server = await serve(folder, 0);
    // What the server sends, body bytes, counted per phase.
    let sent = 0;
    server.on('request', (request, response) => response.on('finish', () => {
      sent += Number(response.getHeader('content-length') || 0);
    }));
    const url = `http://127.0.0.1:${server.address().port}/`;
    browser = await launch();
    const errors = [];
    const open = async (context) => {
      const page = await context.newPage();
      page.on('pageerror', (error) => errors.push(error.message));
      await page.setViewport({ width: 1160, height: 860 });
      waitFor.page = page;
      return page;
    };

    await step('on a slow link the canvas shows the loading at once, then its progress', async () => {
      const context = await browser.createBrowserContext();
      const page = await open(context);
      const client = await page.createCDPSession();
      await client.send('Network.enable');
      await client.send('Network.setCacheDisabled', { cacheDisabled: true });
      // 150 ms and 1.6 Mbit/s each way.
      await client.send('Network.emulateNetworkConditions',
        { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 200000 });
      await page.goto(url, { waitUntil: 'domcontentloaded' });
      const shown = await waitFor('the loading picture', () => loadingPicture(page));
      const shownAt = await page.evaluate(() => Module.fdLoadingShown);
      console.log(`FIGURE throttled link: the loading picture ${shownAt.toFixed(0)} ms after navigation (bar ${(shown.filled * 100).toFixed(0)} %)`);
      await waitFor('the bar part filled', async () => {
        const p = await loadingPicture(page);
        return p && p.filled > 0.05 && p.filled < 0.95;
      });
      await waitFor('the first frame', () => page.evaluate(() => !!Module.fdFirstFrame));
      const first = await page.evaluate(() => Module.fdFirstFrame);
      assert.ok(await page.$eval('#loading', (c) => c.hidden), 'the loading picture stays over the game');
      console.log(`FIGURE throttled link: first frame ${first.toFixed(0)} ms after navigation`);
      await context.close();
    });

    const context = browser.defaultBrowserContext();
    const page = await open(context);
    let version = '';
    await step('the first load plays and keeps the build for offline play', async () => {
      sent = 0;
      const first = await load(page, url);
      const workerTarget = await browser.waitForTarget((t) => t.type() === 'service_worker');
      assert.ok(workerTarget);
      await waitFor('the page controlled by the worker', () => page.evaluate(() => !!navigator.serviceWorker.controller));
      const expected = await page.evaluate(async () => {
        const names = await caches.keys();
        return names;
      });
      assert.strictEqual(expected.length, 1, `caches: ${expected}`);
      version = await waitFor('the version told', () => page.evaluate(() => Module.fdVersion));
      assert.strictEqual(expected[0], 'fathomdrift-' + version);
      const kept = JSON.parse(/const FILES = (\[.*\]);/.exec(fs.readFileSync(path.join(folder, 'sw.js'), 'utf8'))[1]);
      await waitFor('the cache full', () => page.evaluate(async (name, count) => {
        const keys = await (await caches.open(name)).keys();
        return keys.length === count;
      }, expected[0], kept.length));
      console.log(`FIGURE first load: first frame ${first.toFixed(0)} ms after navigation, ${kb(sent)} sent (gzip), ` +
                  `the build ${kb(['fathomdrift.html', 'fathomdrift.js', 'fathomdrift.wasm', 'fathomdrift.data', 'page.js']
                    .reduce((n, f) => n + fs.statSync(path.join(folder, f)).size, 0))} unpacked`);
    });
    await step('the browser can install the page', async () => {
      const client = await page.createCDPSession();
      const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
      assert.deepStrictEqual(installabilityErrors, []);
      const { url: manifest, errors: problems } = await client.send('Page.getAppManifest');
      assert.ok(manifest.endsWith('manifest.webmanifest'), manifest);
      assert.deepStrictEqual(problems, []);
      await client.detach();
    });
    await step('a reload takes the build from the offline copy', async () => {
      sent = 0;
      const again = await load(page, url);
      assert.strictEqual(await call(page, 'fd_state'), Menu);
      console.log(`FIGURE reload: first frame ${again.toFixed(0)} ms after navigation, ${kb(sent)} sent (${sent} bytes: the worker's check)`);
      // Without the worker the server's validators answer: 304s.
      const client = await page.createCDPSession();
      await client.send('Network.setBypassServiceWorker', { bypass: true });
      sent = 0;
      const bypassed = await load(page, url);
      console.log(`FIGURE reload past the worker (validators): first frame ${bypassed.toFixed(0)} ms, ${sent} bytes sent`);
      assert.ok(sent < 20000, `a reload sent ${sent} bytes`);
      await client.send('Network.setBypassServiceWorker', { bypass: false });
      await client.detach();
    });
    await step('a damaged file in the offline copy mends itself at the next load', async () => {
      const name = 'fathomdrift-' + version;
      const size = fs.statSync(path.join(folder, 'fathomdrift.wasm')).size;
      const cached = () => page.evaluate(async (name) => {
        const response = await (await caches.open(name)).match('fathomdrift.wasm');
        return response ? (await response.arrayBuffer()).byteLength : -1;
      }, name);
      assert.strictEqual(await cached(), size);
      // The program in the cache replaced by 1,000 zero bytes.
      await page.evaluate(async (name) => {
        await (await caches.open(name)).put('fathomdrift.wasm',
          new Response(new Uint8Array(1000), { headers: { 'Content-Type': 'application/wasm' } }));
      }, name);
      assert.strictEqual(await cached(), 1000);
      await load(page, url);
      assert.strictEqual(await call(page, 'fd_state'), Menu);
      await waitFor('the whole program kept again', async () => (await cached()) === size);
    });
    await step('a program that does not compile is fetched again', async () => {
      // Past any worker: the program arrives damaged through the whole first
      // load (the loader's second try included), whole after that.
      const fresh = await browser.createBrowserContext();
      // Not open(): the first load's abort is the page error this step makes.
      const tab = await fresh.newPage();
      await tab.setRequestInterception(true);
      let loads = 0, damaged = 0;
      tab.on('request', (request) => {
        if (request.isNavigationRequest() && request.frame() === tab.mainFrame()) ++loads;
        if (loads === 1 && request.url().endsWith('/fathomdrift.wasm')) {
          ++damaged;
          request.respond({ status: 200, contentType: 'application/wasm', body: Buffer.alloc(1000) });
        } else {
          request.continue();
        }
      });
      await tab.goto(url, { waitUntil: 'load' });
      await waitFor('the first frame after the page loaded again', async () => {
        try {
          return await tab.evaluate(() => !!(window.Module && Module.fdFirstFrame));
        } catch (error) {
          return false; // between two loads
        }
      });
      assert.ok(damaged >= 1 && loads === 2, `damaged ${damaged}, loads ${loads}`);
      await fresh.close();
    });
    await step('with the network off, a reload reaches the menu and a run plays', async () => {
      const workerTarget = await browser.waitForTarget((t) => t.type() === 'service_worker');
      const worker = await workerTarget.createCDPSession();
      await worker.send('Network.emulateNetworkConditions',
        { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await page.setOfflineMode(true);
      sent = 0;
      const offline = await load(page, url);
      assert.strictEqual(sent, 0, 'the server was reached');
      assert.strictEqual(await call(page, 'fd_state'), Menu);
      await page.focus('#canvas');
      await pressKey(page, 'KeyP');
      await waitFor('a run', async () => (await call(page, 'fd_state')) === Playing);
      await waitFor('the run going on', async () => (await call(page, 'fd_distance')) > 1);
      console.log(`FIGURE offline reload: first frame ${offline.toFixed(0)} ms after navigation`);
      await page.setOfflineMode(false);
      await worker.send('Network.emulateNetworkConditions',
        { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await worker.detach();
    });
    await step('a changed build replaces the cache and says so once', async () => {
      fs.appendFileSync(path.join(folder, 'fathomdrift.html'), '<!-- a new build -->\n');
      execFileSync(process.execPath, [makeOffline, folder]);
      await load(page, url);
      const notice = await waitFor('the notice of the new version', () => page.evaluate(() =>
        Module.fdNotices.find((text) => /new version/.test(text))));
      assert.ok(await page.$eval('#notice', (n) => !n.hidden && n.textContent), 'the notice is not shown');
      const now = await page.evaluate(() => Module.fdVersion);
      assert.notStrictEqual(now, version);
      await waitFor('only the new cache', () => page.evaluate(async (name) =>
        JSON.stringify(await caches.keys()) === JSON.stringify([name]), 'fathomdrift-' + now));
      console.log(`  notice: ${notice}`);
      // The next visit plays the new build and says nothing more.
      await load(page, url);
      assert.ok((await page.content()).includes('a new build'), 'the old page is still served');
      await waitFor('the version told', () => page.evaluate(() => Module.fdVersion));
      assert.strictEqual(await page.evaluate(() => Module.fdVersion), now);
      assert.deepStrictEqual(await page.evaluate(() => Module.fdNotices), []);
    });
    await step('the folder for any web host plays as it is, precompressed', async () => {
      const dist = path.join(folder, 'dist');
      execFileSync(process.execPath, [makeOffline, '--dist', folder, dist]);
      for (const name of ['index.html', 'sw.js', 'fathomdrift.wasm.gz', 'fathomdrift.wasm.br', 'fathomdrift.data.gz', 'manifest.webmanifest'])
        assert.ok(fs.existsSync(path.join(dist, name)), `${name} missing`);
      assert.ok(!fs.existsSync(path.join(dist, 'fathomdrift.html')));
      const host = await serve(dist, 0);
      try {
        const other = await (await browser.createBrowserContext()).newPage();
        other.on('pageerror', (error) => errors.push(error.message));
        await load(other, `http://127.0.0.1:${host.address().port}/`);
        const count = await waitFor('the cache full', () => other.evaluate(async () => {
          const names = await caches.keys();
          return names.length === 1 && (await (await caches.open(names[0])).keys()).length;
        }));
        const kept = JSON.parse(/const FILES = (\[.*\]);/.exec(fs.readFileSync(path.join(dist, 'sw.js'), 'utf8'))[1]);
        assert.strictEqual(count, kept.length);
        const packed = ['fathomdrift.wasm', 'fathomdrift.data', 'fathomdrift.js', 'index.html']
          .reduce((n, f) => n + fs.statSync(path.join(dist, f + '.br')).size, 0);
        console.log(`FIGURE download with brotli (a host serving the .br files): ${kb(packed)}`);
        await other.browserContext().close();
      } finally {
        host.close();
      }
    });
    await step('a page opened from a file says in one line how to serve it', async () => {
      const other = await browser.newPage();
      await other.goto('file://' + path.join(folder, 'fathomdrift.html'), { waitUntil: 'load' });
      const line = await waitFor('the line', () => other.$eval('#status', (p) => /serve/.test(p.textContent) && p.textContent));
      assert.ok(!line.includes('\n'), line);
      console.log(`  ${line}`);
      await other.close();
    });
    await step('no script errors', async () => {
      assert.deepStrictEqual(errors, []);
    });
  } finally {
    if (browser) await browser.close();
    if (server) server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

main().then(() => {
  console.log('PASS offline test');
}, (error) => {
  console.log(`FAIL offline test: ${error.message}`);
  process.exitCode = 1;
});
