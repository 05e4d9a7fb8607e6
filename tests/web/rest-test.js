// The page rests: a picture that does not change puts nothing on the
// canvas (a paused run), one that does puts only what changed (the menu's
// scrolling sea floor), a key on a paused page is drawn, a paused page asks
// for no frames at all until input comes, and only the game's loop asks for
// the browser's frames.
// Usage: node rest-test.js <build-web folder> [--figures]
// With --figures it also prints the share of a core that Chromium's
// renderer and GPU processes take while the menu shows, and while paused.
'use strict';
const assert = require('assert');
const fs = require('fs');
const { Menu, Playing, GameOver, Paused, waitFor, call, panelShare, load, pressKey, openPage, stepper } =
  require('./page-lib');

const folder = process.argv[2] || 'build-web';
const figures = process.argv.includes('--figures');

// The browser's processes by kind (renderer, gpu-process, browser), each
// with its user + system clock ticks so far, from /proc.
function processTicks(rootPid) {
  const parentOf = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parentOf.set(Number(name), { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch (error) {
      // Gone meanwhile.
    }
  }
  const kinds = {};
  for (const [pid, info] of parentOf) {
    let at = pid;
    while (at && at !== rootPid && parentOf.has(at)) at = parentOf.get(at).ppid;
    if (at !== rootPid) continue;
    let kind = 'browser';
    try {
      const type = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
      if (type) kind = type[1];
    } catch (error) {
      continue;
    }
    kinds[kind] = (kinds[kind] || 0) + info.ticks;
  }
  return kinds;
}

// Prints each kind's share of one core over seconds of wall time.
async function shareOfACore(what, rootPid, seconds) {
  const before = processTicks(rootPid);
  const began = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = processTicks(rootPid);
  const wall = (Date.now() - began) / 1000;
  // Linux counts 100 ticks a second for /proc/PID/stat.
  const shares = Object.keys(after).sort().map((kind) =>
    `${kind} ${(((after[kind] - (before[kind] || 0)) / 100 / wall) * 100).toFixed(1)} %`);
  const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
  console.log(`FIGURE ${what}, share of a core over ${wall.toFixed(1)} s: ${shares.join(', ')} (load ${load})`);
}

// Resolves after the browser has shown count more frames.
const frames = (page, count) => page.evaluate((n) => new Promise((resolve) => {
  const next = () => (--n <= 0 ? resolve() : requestAnimationFrame(next));
  requestAnimationFrame(next);
}), count);
const shown = (page) => page.evaluate(() => [Module.fdShown || 0, Module.fdShownPixels || 0]);

// A display of the given rate, on a clock of its own: each frame moves the
// page's clock on by one period (plus a wobble), however long the machine
// takes to run it, so what the page does per frame is the same on a busy
// machine as on a quiet one.
function displayAt(hz, wobble) {
  const period = 1000 / hz;
  let now = performance.now();
  let waiting = [];
  let frames = 0;
  performance.now = () => now;
  window.requestAnimationFrame = (callback) => waiting.push(callback);
  window.cancelAnimationFrame = () => {};
  window.fdFrames = () => frames;
  const frame = () => {
    now += period + (frames % 2 ? -wobble : wobble);
    ++frames;
    const callbacks = waiting;
    waiting = [];
    callbacks.forEach((callback) => callback(now));
    setTimeout(frame, 2);
  };
  setTimeout(frame, 2);
}

// Passes and display frames over the next count frames.
async function passesPerFrame(page, count) {
  const counts = () => page.evaluate(() => [Module._fd_passes(), window.fdFrames()]);
  const [passes, frames] = await counts();
  await waitFor(`${count} frames`, async () => (await counts())[1] >= frames + count);
  const [laterPasses, laterFrames] = await counts();
  return (laterPasses - passes) / (laterFrames - frames);
}

async function main() {
  const step = stepper();
  let session;
  try {
    session = await openPage(folder);
    const { server, browser, page, errors } = session;

    await step('the menu puts its changes on the canvas, less than a whole screen a frame', async () => {
      await load(page, `http://127.0.0.1:${server.address().port}/`);
      assert.strictEqual(await call(page, 'fd_state'), Menu);
      await waitFor('the menu panel', async () => (await panelShare(page)) > 0.2);
      const [calls, pixels] = await shown(page);
      await frames(page, 30);
      const [laterCalls, laterPixels] = await shown(page);
      assert.ok(laterCalls > calls, 'the scrolling sea floor is shown');
      assert.ok((laterPixels - pixels) / 30 < 1100 * 750, 'not the whole screen every frame');
      if (figures) await shareOfACore('the page in the menu', browser.process().pid, 15);
    });

    await step('the canvas shows what the game drew, pass after pass', async () => {
      // Each look comes between two passes: whatever a pass drew is on the
      // canvas by then, however little of it the pass put there.
      const differing = () => page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const { width, height } = canvas;
        const shown = canvas.getContext('2d').getImageData(0, 0, width, height).data;
        const drawn = new Uint32Array(HEAPU8.buffer, Module._fd_screen_pixels(), width * height);
        let count = 0;
        for (let i = 0; i < width * height; ++i) {
          const p = drawn[i];
          if (shown[4 * i] !== ((p >> 16) & 255) || shown[4 * i + 1] !== ((p >> 8) & 255) ||
              shown[4 * i + 2] !== (p & 255))
            ++count;
        }
        return count;
      });
      await page.focus('#canvas');
      const keys = ['ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowLeft', 'KeyF'];
      for (let look = 0; look < 24; ++look) {
        const state = await call(page, 'fd_state');
        if (state === GameOver) await pressKey(page, 'KeyR');
        else if (state !== Playing) await pressKey(page, 'KeyP');
        const key = keys[look % keys.length];
        await page.keyboard.down(key);
        await frames(page, 3 + (look % 4));
        assert.strictEqual(await differing(), 0, `look ${look}, state ${await call(page, 'fd_state')}`);
        await page.keyboard.up(key);
        await frames(page, 2);
      }
    });

    await step('a paused run puts nothing on the canvas until a key comes', async () => {
      await page.focus('#canvas');
      await waitFor('a run', async () => {
        if ((await call(page, 'fd_state')) !== Playing) await pressKey(page, 'KeyP');
        return (await call(page, 'fd_state')) === Playing;
      });
      await pressKey(page, 'KeyP');
      await waitFor('the pause', async () => (await call(page, 'fd_state')) === Paused);
      await waitFor('the paused panel', async () => (await panelShare(page)) > 0.2);
      await frames(page, 5);
      const before = await shown(page);
      await frames(page, 60);
      assert.deepStrictEqual(await shown(page), before);
      if (figures) {
        await shareOfACore('the page paused', browser.process().pid, 15);
        assert.deepStrictEqual(await shown(page), before);
      }
      // The sound key changes no state; its pass is drawn, and the picture
      // puts only the speaker mark's box (the bar shows the sound off), then
      // nothing again.
      await pressKey(page, 'KeyS');
      await frames(page, 5);
      const marked = await shown(page);
      assert.ok(marked[0] - before[0] <= 1 && marked[1] - before[1] <= 32 * 26,
        `more than the mark was put: ${JSON.stringify([before, marked])}`);
      await frames(page, 30);
      assert.deepStrictEqual(await shown(page), marked);
      assert.ok((await panelShare(page)) > 0.2, 'the paused panel stays');
      await pressKey(page, 'KeyP');
      await waitFor('the run again', async () => (await call(page, 'fd_state')) === Playing);
      await waitFor('the run drawn', async () => (await shown(page))[0] > before[0]);
    });

    await step('a paused, blurred or ended run asks for no frames until a key, and a run asks again', async () => {
      const resting = await browser.newPage();
      resting.on('pageerror', (error) => errors.push(error.message));
      // The page's requests are counted; the test's own frames go to the
      // browser's function unseen.
      await resting.evaluateOnNewDocument(() => {
        const request = window.requestAnimationFrame.bind(window);
        window.fdRequests = 0;
        window.fdOwnFrames = (n) => new Promise((resolve) => {
          const next = () => (--n <= 0 ? resolve() : request(next));
          request(next);
        });
        window.requestAnimationFrame = (callback) => {
          ++window.fdRequests;
          return request(callback);
        };
      });
      await load(resting, `http://127.0.0.1:${server.address().port}/`);
      await waitFor('the menu panel', async () => (await panelShare(resting)) > 0.2);
      const tally = () => resting.evaluate(() => [window.fdRequests, Module._fd_passes()]);
      // Requests and passes over the next count frames of the browser.
      const over = async (count) => {
        const [requests, passes] = await tally();
        await resting.evaluate((n) => window.fdOwnFrames(n), count);
        const [laterRequests, laterPasses] = await tally();
        return [laterRequests - requests, laterPasses - passes];
      };
      const rests = async (what) => waitFor(what, async () => {
        const [requests, passes] = await over(30);
        return requests === 0 && passes === 0;
      });
      await resting.focus('#canvas');
      // Paused by its key, then by the page losing the focus.
      for (const pause of ['KeyP', 'blur']) {
        await waitFor('a run', async () => {
          if ((await call(resting, 'fd_state')) !== Playing) await pressKey(resting, 'KeyP');
          return (await call(resting, 'fd_state')) === Playing;
        });
        const [playingRequests, playingPasses] = await over(30);
        assert.ok(playingRequests >= 25 && playingPasses >= 25, `${pause}: a run asks for every frame`);
        if (pause === 'blur') await resting.evaluate(() => window.dispatchEvent(new Event('blur')));
        else await pressKey(resting, pause);
        await waitFor('the pause', async () => (await call(resting, 'fd_state')) === Paused);
        await rests(`${pause}: the paused page resting`);
        const [requests, passes] = await over(60);
        assert.deepStrictEqual([requests, passes], [0, 0], `${pause}: nothing asked for over 60 frames`);
        // A key that changes no state is still handled, then the page rests again.
        await pressKey(resting, 'KeyS');
        await waitFor(`${pause}: the key's pass`, async () => (await over(2))[1] > 0);
        await rests(`${pause}: resting again`);
        assert.strictEqual(await call(resting, 'fd_state'), Paused);
        await pressKey(resting, 'KeyS');
        await rests(`${pause}: resting after the sound comes back`);
      }
      await pressKey(resting, 'KeyP');
      await waitFor('the run again', async () => (await call(resting, 'fd_state')) === Playing);
      const [requests, passes] = await over(30);
      assert.ok(requests >= 25 && passes >= 25, 'the run asks for every frame again');
      // Steered into the sea floor: the run's end rests too, once its phrase
      // and the menu's loop, which come later on the real clock, have begun.
      await resting.keyboard.down('ArrowDown');
      await waitFor("the run's end", async () => (await call(resting, 'fd_state')) === GameOver);
      await resting.keyboard.up('ArrowDown');
      const looping = () => resting.evaluate(() =>
        Module.fdAudio.channels.some((c) => c && c.playing && c.loop && !c.paused));
      await waitFor("the menu's loop playing, and the ended run resting", async () => {
        const [endedRequests, endedPasses] = await over(30);
        return endedRequests === 0 && endedPasses === 0 && (await looping());
      });
      assert.deepStrictEqual(await over(60), [0, 0], 'an ended run asks for nothing over 60 frames');
      await pressKey(resting, 'KeyR');
      await waitFor('a new run', async () => (await call(resting, 'fd_state')) === Playing);
      await resting.close();
    });

    await step('with no pad and no finger, only the game asks for frames', async () => {
      const counted = await browser.newPage();
      counted.on('pageerror', (error) => errors.push(error.message));
      // Requests, and the frames their callbacks ran in (one time each).
      await counted.evaluateOnNewDocument(() => {
        const request = window.requestAnimationFrame.bind(window);
        window.fdRequests = 0;
        window.fdFrameTimes = new Set();
        window.requestAnimationFrame = (callback) => {
          ++window.fdRequests;
          return request((time) => {
            window.fdFrameTimes.add(time);
            callback(time);
          });
        };
      });
      await load(counted, `http://127.0.0.1:${server.address().port}/`);
      await waitFor('the menu panel', async () => (await panelShare(counted)) > 0.2);
      const tally = () => counted.evaluate(() => [window.fdRequests, window.fdFrameTimes.size]);
      const [requests, frames] = await tally();
      await waitFor('60 frames', async () => (await tally())[1] >= frames + 60);
      const [laterRequests, laterFrames] = await tally();
      const perFrame = (laterRequests - requests) / (laterFrames - frames);
      assert.ok(perFrame < 1.1, `${perFrame.toFixed(2)} requests a frame`);
      await counted.close();
    });

    await step('a display faster than 60 Hz gets 60 passes a second, one at 60 Hz a pass a frame', async () => {
      // The display's rate, the wobble of its frames (ms), passes per frame.
      for (const [hz, wobble, expected] of [[60, 3, 1], [61, 1, 1], [120, 0.5, 0.5], [144, 0.5, 0.5], [90, 0.5, 2 / 3]]) {
        const display = await browser.newPage();
        display.on('pageerror', (error) => errors.push(error.message));
        await display.evaluateOnNewDocument(displayAt, hz, wobble);
        await load(display, `http://127.0.0.1:${server.address().port}/`);
        await waitFor('the menu panel', async () => (await panelShare(display)) > 0.2);
        const share = await passesPerFrame(display, 240);
        assert.ok(Math.abs(share - expected) < 0.02, `${hz} Hz: ${share.toFixed(3)} passes a frame, not ${expected.toFixed(3)}`);
        await display.close();
      }
    });

    await step('no script errors', async () => {
      assert.deepStrictEqual(errors, []);
    });
  } finally {
    if (session) await session.close();
  }
}

main().then(() => {
  console.log('PASS rest test');
}, (error) => {
  console.log(`FAIL rest test: ${error.message}`);
  process.exitCode = 1;
});
