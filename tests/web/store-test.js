// The page against a hostile or careless browser: foreign entries in its
// store, a bad stored record, site data cleared mid-session, 30 restarts
// (the sounds decoded once, the renderer's memory flat) and a server
// missing the page's data or code.
// Usage: node store-test.js <build-web folder>
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('./serve');
const { Menu, Playing, Paused, GameOver, waitFor, call, panelShare, load, pressKey,
  pauseWithAPoint, openPage, stepper } = require('./page-lib');

const folder = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const record = (points) => `[HIGHSCORE]\ndistance=1\npoints=${points}\ntime=00:01\n`;

// Lets go of the page's own connection so another may change the database.
const release = (page) => page.evaluate(() => {
  if (FathomdriftStore.db) FathomdriftStore.db.close();
  FathomdriftStore.db = null;
});

// Puts value (made in the page by the named maker) under key.
const plant = (page, key, kind) => page.evaluate((key, kind) => new Promise((resolve, reject) => {
  const values = {
    number: () => 42, null: () => null, object: () => ({ points: 9 }),
    blob: () => new Blob(['[HIGHSCORE]\npoints=9\n']), arraybuffer: () => new ArrayBuffer(16),
    bytes: () => new TextEncoder().encode('[HIGHSCORE]\ndistance=1\npoints=3\ntime=00:01\n'),
  };
  const request = indexedDB.open('fathomdrift');
  request.onsuccess = () => {
    const db = request.result;
    const t = db.transaction('files', 'readwrite');
    t.objectStore('files').put(values[kind](), key);
    t.oncomplete = () => { db.close(); resolve(); };
    t.onerror = () => reject(new Error(String(t.error)));
  };
  request.onerror = () => reject(new Error(String(request.error)));
}), key, kind);

// The menu up and drawn after a (re)load.
async function menuShows(page, url) {
  await load(page, url);
  await waitFor('the menu', async () => (await call(page, 'fd_state')) === Menu);
  await waitFor('the menu panel', async () => (await panelShare(page)) > 0.2);
}

// Resident memory of the browser's renderer processes, in MB.
function rendererMb(browser) {
  const pids = [];
  const walk = (pid) => {
    let children = '';
    try {
      children = fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8');
    } catch (e) {
      return;
    }
    for (const child of children.split(' ').filter(Boolean)) {
      let cmd = '';
      try {
        cmd = fs.readFileSync(`/proc/${child}/cmdline`, 'utf8');
      } catch (e) { /* gone */ }
      if (cmd.includes('--type=renderer')) pids.push(child);
      walk(child);
    }
  };
  walk(browser.process().pid);
  let kb = 0;
  for (const pid of pids) {
    try {
      const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (m) kb += Number(m[1]);
    } catch (e) { /* gone */ }
  }
  return kb / 1024;
}

async function main() {
  let session, failed = false;
  const strict = stepper();
  // Each step starts from a fresh load, so a failure does not hide the next.
  const only = process.env.STORE_ONLY ? new RegExp(process.env.STORE_ONLY) : null;
  const step = async (name, body) => {
    if (only && !only.test(name)) return;
    try {
      await strict(name, body);
    } catch (error) {
      failed = true;
    }
  };
  try {
    session = await openPage(folder);
    const { url, browser, page, errors } = session;
    const warnings = [];
    page.on('console', (message) => {
      if (/^Fathomdrift store:/.test(message.text())) warnings.push(message.text());
    });
    await step('foreign entries in the store are ignored, one line each, and the menu shows', async () => {
      await menuShows(page, url);
      const cases = [];
      for (const key of ['highscore.log', 'settings.ini'])
        for (const kind of ['number', 'null', 'object', 'blob', 'arraybuffer']) cases.push([key, kind]);
      cases.push(['a/b', 'bytes'], ['..', 'bytes']);
      for (const [key, kind] of cases) {
        await release(page);
        await plant(page, key, kind);
        warnings.length = 0;
        await menuShows(page, url);
        assert.strictEqual(await call(page, 'fd_highscore'), 0, `${key} ${kind}: a record shown`);
        assert.strictEqual(warnings.length, 1, `${key} ${kind}: console lines ${JSON.stringify(warnings)}`);
        await release(page);
        await page.evaluate(() => new Promise((resolve) => {
          const r = indexedDB.deleteDatabase('fathomdrift');
          r.onsuccess = r.onerror = () => resolve();
        }));
        await menuShows(page, url);
      }
      // An old database of version 1 without the files store.
      await release(page);
      await page.evaluate(() => new Promise((resolve, reject) => {
        const gone = indexedDB.deleteDatabase('fathomdrift');
        gone.onerror = () => reject(new Error(String(gone.error)));
        gone.onsuccess = () => {
          const r = indexedDB.open('fathomdrift', 1);
          r.onupgradeneeded = () => r.result.createObjectStore('other');
          r.onsuccess = () => { r.result.close(); resolve(); };
          r.onerror = () => reject(new Error(String(r.error)));
        };
      }));
      warnings.length = 0;
      await menuShows(page, url);
      assert.strictEqual(warnings.length, 1, `old database: ${JSON.stringify(warnings)}`);
      // And the store works again: a record lands there.
      await page.evaluate((text) => {
        FS.writeFile('/save/highscore.log.new', text);
        FS.rename('/save/highscore.log.new', '/save/highscore.log');
      }, record(2));
      await waitFor('the record stored', () => page.evaluate(() => new Promise((resolve) =>
        FathomdriftStore.load((files) => resolve(!!files['highscore.log'])))));
    });

    await step('a stored points=-1 counts as no record: a run to 1 point is kept after a reload', async () => {
      await release(page);
      await page.evaluate((text) => new Promise((resolve) => {
        const r = indexedDB.open('fathomdrift');
        r.onsuccess = () => {
          const t = r.result.transaction('files', 'readwrite');
          t.objectStore('files').put(new TextEncoder().encode(text), 'highscore.log');
          t.oncomplete = () => { r.result.close(); resolve(); };
        };
      }), record(-1));
      await menuShows(page, url);
      assert.strictEqual(await call(page, 'fd_highscore'), 0);
      await page.focus('#canvas');
      await pressKey(page, 'KeyP');
      await waitFor('a run', async () => (await call(page, 'fd_state')) === Playing);
      await pauseWithAPoint(page);
      const points = await call(page, 'fd_highscore');
      assert.ok(points >= 1);
      await waitFor('the record stored', () => page.evaluate((n) => new Promise((resolve) =>
        FathomdriftStore.load((files) => resolve(!!files['highscore.log'] &&
          FathomdriftStore.pointsOf(files['highscore.log']) === n))), points));
      await menuShows(page, url);
      assert.strictEqual(await call(page, 'fd_highscore'), points);
      // The page's reading follows the desktop's rules.
      const read = await page.evaluate(() => ['-1', '99999999999', '2147483647', '2147483648', ' +7x', 'x',
        '0007'].map((v) => FathomdriftStore.pointsOf(new TextEncoder().encode(
        `[HIGHSCORE]\npoints=5\npoints=${v}\n`))));
      assert.deepStrictEqual(read, [-1, 5, 2147483647, 5, 7, 5, 7]);
    });

    await step('a run that ends is kept as a run file in the store, offered for download, and in /save/runs/ after a reload', async () => {
      await menuShows(page, url);
      await page.focus('#canvas');
      await pressKey(page, 'KeyP');
      await waitFor('a run', async () => (await call(page, 'fd_state')) === Playing);
      await page.keyboard.down('ArrowDown');
      await waitFor('the run into the sea floor', async () => (await call(page, 'fd_state')) === GameOver);
      await page.keyboard.up('ArrowDown');
      const runsIn = (files) => Object.keys(files).filter((k) => /^runs\/[0-9]{8}-[0-9]{6}-.*\.fdrun$/.test(k));
      const stored = await waitFor('the run file stored', () => page.evaluate(() => new Promise((resolve) =>
        FathomdriftStore.load((files) => {
          const names = Object.keys(files).filter((k) => /^runs\/.*\.fdrun$/.test(k));
          resolve(names.length ? names : 0);
        }))));
      assert.ok(stored.every((k) => runsIn({ [k]: 1 }).length === 1), JSON.stringify(stored));
      const text = await page.evaluate((key) => new Promise((resolve) => FathomdriftStore.load((files) =>
        resolve(new TextDecoder().decode(files[key])))), stored[stored.length - 1]);
      assert.ok(/^format=fathomdrift-run\n/.test(text) && /\ncause=crashed\n/.test(text), text.slice(0, 200));
      // The page offers the newest as a download: the same bytes.
      const offered = await waitFor('the download offered', () => page.evaluate(async () => {
        const a = document.getElementById('export');
        if (!a || a.hidden || !a.download) return 0;
        return { name: a.download, text: await (await fetch(a.href)).text() };
      }));
      assert.strictEqual('runs/' + offered.name, stored[stored.length - 1]);
      assert.strictEqual(offered.text, text);
      // Kept for tools/web-test.sh, which verifies it as the desktop would.
      fs.writeFileSync(path.join(folder, 'page-run.fdrun'), offered.text);
      await menuShows(page, url);
      const listed = await page.evaluate(() => FS.readdir('/save/runs').filter((n) => /\.fdrun$/.test(n)));
      assert.deepStrictEqual(listed.sort(), stored.map((k) => k.substring(5)).sort());
    });

    await step('site data cleared mid-session: play goes on', async () => {
      errors.length = 0;
      await menuShows(page, url);
      await page.focus('#canvas');
      await pressKey(page, 'KeyP');
      await waitFor('a run', async () => (await call(page, 'fd_state')) === Playing);
      const session = await page.target().createCDPSession();
      await session.send('Storage.clearDataForOrigin', { origin: new URL(url).origin, storageTypes: 'all' });
      for (let i = 0; i < 3; ++i) {
        // S saves the sound setting through the store; P pauses and resumes:
        // the game still answers.
        await pressKey(page, 'KeyS');
        await pressKey(page, 'KeyP');
        const s = await waitFor('Paused or the end of the run', async () => {
          const state = await call(page, 'fd_state');
          return state === Paused || state === GameOver ? state : 0;
        });
        await pressKey(page, s === Paused ? 'KeyP' : 'KeyR');
        await waitFor('the run again', async () => (await call(page, 'fd_state')) === Playing);
      }
      await session.detach();
      assert.deepStrictEqual(errors, []);
    });

    await step('30 restarts: the sounds decoded once, the renderer\'s memory flat', async () => {
      await menuShows(page, url);
      await page.focus('#canvas');
      await pressKey(page, 'KeyS'); // sound on with the first key, whatever it was
      await waitFor('every sound decoded', () => page.evaluate(() => !!Module.fdAudio &&
        Module.fdAudio.sounds.length > 0 && Module.fdAudio.sounds.every((s) => !!s.buffer)));
      const sounds = await page.evaluate(() => Module.fdAudio.sounds.length);
      const restart = async () => {
        await pressKey(page, 'Escape');
        await waitFor('the menu again', async () => (await call(page, 'fd_state')) === Menu);
      };
      for (let i = 0; i < 3; ++i) await restart();
      const before = rendererMb(browser);
      for (let i = 0; i < 30; ++i) await restart();
      const after = rendererMb(browser);
      const list = await page.evaluate(() => Module.fdAudio.sounds.length);
      console.log(`FIGURE 30 restarts: sounds ${sounds} -> ${list}, renderer ${before.toFixed(0)} -> ${after.toFixed(0)} MB`);
      assert.strictEqual(list, sounds);
      // Decoding again each time grew it by several MB a restart.
      assert.ok(after - before < 60, `renderer grew ${(after - before).toFixed(0)} MB`);
    });

    await step('without a usable IndexedDB the page plays and says once that the score is not kept', async () => {
      const tab = await browser.newPage();
      const tabErrors = [];
      tab.on('pageerror', (error) => tabErrors.push(error.message));
      try {
        await tab.evaluateOnNewDocument(() => {
          Object.defineProperty(window, 'indexedDB', { get() { throw new Error('storage blocked'); } });
        });
        await menuShows(tab, url);
        const notice = () => tab.evaluate(() => {
          const status = document.getElementById('status');
          return [status.textContent, status.querySelectorAll('button').length];
        });
        const [text, buttons] = await waitFor('the notice', async () => {
          const n = await notice();
          return /will not be kept/.test(n[0]) ? n : null;
        });
        assert.strictEqual(buttons, 1, text);
        await tab.focus('#canvas');
        await pressKey(tab, 'KeyP');
        await waitFor('a run', async () => (await call(tab, 'fd_state')) === Playing);
        await pressKey(tab, 'KeyS');
        await pressKey(tab, 'KeyS');
        assert.deepStrictEqual(await notice(), [text, 1]);
        assert.deepStrictEqual(tabErrors, []);
      } finally {
        await tab.close();
      }
    });

    await step('no script errors', async () => {
      assert.deepStrictEqual(errors, []);
      errors.length = 0;
    });

    for (const missing of ['fathomdrift.data', 'fathomdrift.wasm']) {
      await step(`without ${missing} the page says so`, async () => {
        const partial = fs.mkdtempSync(path.join(os.tmpdir(), 'fathomdrift-partial-'));
        try {
          for (const name of fs.readdirSync(folder))
            if (name !== missing && fs.statSync(path.join(folder, name)).isFile())
              fs.copyFileSync(path.join(folder, name), path.join(partial, name));
          const other = await serve(partial, 0);
          const tab = await browser.newPage();
          try {
            await tab.goto(`http://127.0.0.1:${other.address().port}/`, { waitUntil: 'load' });
            const text = await waitFor('the message', () => tab.evaluate(() => {
              const t = document.getElementById('status').textContent;
              return /could not start/.test(t) ? t : '';
            }));
            assert.ok(text.includes(missing), text);
            console.log(`  status: ${text}`);
          } finally {
            await tab.close();
            other.close();
          }
        } finally {
          fs.rmSync(partial, { recursive: true, force: true });
        }
      });
    }
  } finally {
    if (session) await session.close();
  }
  if (failed) throw new Error('a step failed');
}

main().then(() => console.log('PASS store'), (error) => {
  console.log(`FAIL store: ${error.stack}`);
  process.exit(1);
});
