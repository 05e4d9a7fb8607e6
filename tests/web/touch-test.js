// The page on phones, tablets and desktops in headless Chromium: the canvas
// fits every screen with its shape kept and nothing scrolls; touch plays (a
// tap starts a run, the controls pause and resume, a held finger dives the
// submarine into the sea floor, a cancelled touch lets go); a swipe neither
// scrolls nor zooms. Usage: node touch-test.js <build-web folder> [SHOTS]
// Screenshots at a phone size in both orientations go into SHOTS
// (default /tmp/page-shots).
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { Menu, Playing, GameOver, Paused, waitFor, call, panelShare, openPage, stepper } = require('./page-lib');

const folder = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const shots = process.argv[3] || '/tmp/page-shots';
const Help = 4;

// Phones and tablets with touch, in both orientations, and desktop windows.
const screens = [
  { width: 375, height: 667, touch: true },
  { width: 412, height: 915, touch: true },
  { width: 844, height: 390, touch: true },
  { width: 820, height: 1180, touch: true },
  // A tablet held sideways: no letterbox to speak of, so the controls sit
  // in the band of the waves.
  { width: 1180, height: 820, touch: true },
  { width: 1366, height: 768, touch: false },
  { width: 1920, height: 1080, touch: false },
  { width: 3840, height: 2160, touch: false },
  // Twice the game's pixels on a screen of two device pixels per CSS pixel.
  { width: 1100, height: 830, touch: false, scale: 2 },
];

const viewport = (s) => ({ width: s.width, height: s.height, deviceScaleFactor: s.scale || 1,
  isMobile: s.touch, hasTouch: s.touch, isLandscape: s.width > s.height });

async function ready(page) {
  await waitFor('the first frame', () => page.evaluate(() => !!(window.Module && Module.fdFirstFrame)));
}

// Where everything is, in CSS pixels.
const geometry = (page) => page.evaluate(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; };
  return {
    canvas: box(document.getElementById('canvas')),
    controls: [...document.querySelectorAll('button')].filter((b) => !b.hidden)
      .map((b) => Object.assign(box(b), { label: b.getAttribute('aria-label') })),
    view: { w: innerWidth, h: innerHeight },
    scroll: { x: scrollX, y: scrollY, w: document.scrollingElement.scrollWidth, h: document.scrollingElement.scrollHeight },
    zoom: visualViewport.scale,
    layout: Module.fdLayout,
  };
});

async function centreOf(page, label) {
  const handle = await waitFor(`the ${label} control`, async () => {
    const found = await page.$(`button[aria-label="${label}"]:not([hidden])`);
    return found && (await found.boundingBox()) ? found : null;
  });
  const b = await handle.boundingBox();
  return [b.x + b.width / 2, b.y + b.height / 2];
}

async function tapControl(page, label) {
  const [x, y] = await centreOf(page, label);
  await page.touchscreen.tap(x, y);
}

const state = (page) => call(page, 'fd_state');
const waitState = (page, want, what) => waitFor(what, async () => (await state(page)) === want);

async function main() {
  let session;
  const step = stepper();
  try {
    session = await openPage(folder, null);
    const { url, page, errors } = session;
    fs.mkdirSync(shots, { recursive: true });

    await page.setViewport(viewport(screens[0]));
    await page.goto(url, { waitUntil: 'load' });
    await ready(page);

    for (const s of screens) {
      await step(`the canvas fits ${s.width}x${s.height}${s.touch ? ' (touch)' : ''}`, async () => {
        await page.setViewport(viewport(s));
        await ready(page);
        const g = await waitFor('the layout of this size', async () => {
          const now = await geometry(page);
          return now.layout && now.layout.view[0] === s.width && now.layout.view[1] === s.height &&
            now.layout.touch === s.touch ? now : null;
        });
        const c = g.canvas;
        assert.ok(c.x >= 0 && c.y >= 0 && c.x + c.w <= s.width + 0.01 && c.y + c.h <= s.height + 0.01,
          `canvas ${JSON.stringify(c)} outside the view`);
        assert.ok(Math.abs(c.h - c.w * 750 / 1100) <= 1, `shape ${c.w}x${c.h}`);
        // The largest: a side within a pixel of the view's.
        assert.ok(s.width - c.w <= 1 || s.height - c.h <= 1, `not the largest: ${c.w}x${c.h}`);
        assert.ok(g.scroll.x === 0 && g.scroll.y === 0 && g.scroll.w <= s.width && g.scroll.h <= s.height,
          `the page scrolls: ${JSON.stringify(g.scroll)}`);
        // Controls inside the view, never over the submarine's lane (below
        // the band of the status bar and waves, 125 game pixels).
        const lane = { x: c.x, y: c.y + 125 * (c.w / 1100), w: c.w, h: c.h - 125 * (c.w / 1100) };
        for (const b of g.controls) {
          assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.w <= s.width && b.y + b.h <= s.height, `${b.label} outside the view`);
          const over = b.x < lane.x + lane.w && b.x + b.w > lane.x && b.y < lane.y + lane.h && b.y + b.h > lane.y;
          assert.ok(!over, `${b.label} over the submarine's lane`);
        }
        // Pixelated at whole-number scales of the device's pixels only.
        const whole = Math.round(c.w * (s.scale || 1)) % 1100 === 0;
        assert.strictEqual(g.layout.filter, whole ? 'pixelated' : 'auto');
        const labels = g.controls.map((b) => b.label);
        if (s.touch) assert.ok(labels.includes('Play') && labels.includes('Sound'), `touch controls: ${labels}`);
        else assert.deepStrictEqual(labels.filter((l) => l !== 'Fullscreen'), [], 'touch controls without touch');
        if (s.width === 1180) await page.screenshot({ path: path.join(shots, 'tablet-landscape-1180x820.png') });
        if (s.width === 1366) await page.screenshot({ path: path.join(shots, 'desktop-1366x768.png') });
        console.log(`  ${s.width}x${s.height}: canvas ${c.w.toFixed(0)}x${c.h.toFixed(0)}, ${g.layout.mode}, ${g.layout.filter}`);
      });
    }

    await step('an orientation change refits the canvas', async () => {
      for (const s of [{ width: 412, height: 915, touch: true, scale: 2.625 }, { width: 915, height: 412, touch: true, scale: 2.625 }]) {
        await page.setViewport(viewport(s));
        await ready(page);
        const g = await waitFor('the new fit', async () => {
          const now = await geometry(page);
          return now.layout.view[0] === s.width && now.layout.view[1] === s.height && now.canvas.x + now.canvas.w <= s.width + 0.01 &&
            now.canvas.y + now.canvas.h <= s.height + 0.01 && (s.width - now.canvas.w <= 1 || s.height - now.canvas.h <= 1) ? now : null;
        });
        await waitFor('the menu panel', async () => (await panelShare(page)) > 0.2);
        await page.screenshot({ path: path.join(shots, `phone-${s.width > s.height ? 'landscape' : 'portrait'}-${s.width}x${s.height}.png`) });
        assert.strictEqual(g.zoom, 1);
      }
    });

    // Play in a phone held sideways.
    const phone = { width: 844, height: 390, touch: true, scale: 3 };
    await page.setViewport(viewport(phone));
    await ready(page);
    await waitFor('the touch layout', async () => (await geometry(page)).layout.view[0] === phone.width);
    const middle = async () => {
      const c = (await geometry(page)).canvas;
      return [c.x + c.w / 2, c.y + c.h / 2, c.w / 1100];
    };

    const statusLine = () => page.$eval('#status', (p) => p.textContent);
    await step('a tap on the menu starts a run, and the sound with it', async () => {
      assert.strictEqual(await state(page), Menu);
      await waitFor('the menu\'s status line', async () => /^Tap to play/.test(await statusLine()));
      const [x, y] = await middle();
      await page.touchscreen.tap(x, y);
      await waitState(page, Playing, 'a run');
      await waitFor('the run\'s status line', async () => /^Playing/.test(await statusLine()));
      await waitFor('the sound running', () => page.evaluate(() => !!Module.fdAudio && Module.fdAudio.context.state === 'running'));
      assert.deepStrictEqual(await page.evaluate(() => Module.fdSteer), [0, 0], 'a tap steered');
    });
    await step('the Pause control pauses the run and resumes it', async () => {
      await tapControl(page, 'Pause');
      await waitState(page, Paused, 'Paused');
      await waitFor('the Pause control pressed', () =>
        page.$eval('button[aria-label="Pause"]', (b) => b.getAttribute('aria-pressed') === 'true'));
      await tapControl(page, 'Pause');
      await waitState(page, Playing, 'the run again');
    });
    await step('a finger dragged down from the middle and held dives into the sea floor', async () => {
      const [x, y] = await middle();
      await page.touchscreen.touchStart(x, y);
      for (let i = 1; i <= 4; ++i) await page.touchscreen.touchMove(x, y + 15 * i);
      const before = await call(page, 'fd_submarine_y');
      await waitFor('the submarine going down', async () =>
        (await call(page, 'fd_submarine_y')) > before + 10 || (await state(page)) === GameOver);
      await page.screenshot({ path: path.join(shots, 'phone-landscape-844x390-steering.png') });
      await waitState(page, GameOver, 'the game-over panel');
      await page.screenshot({ path: path.join(shots, 'phone-landscape-844x390-game-over.png') });
      await page.touchscreen.touchEnd();
      assert.deepStrictEqual(await page.evaluate(() => Module.fdSteer), [0, 0]);
    });
    await step('Restart, Menu, Help, Records and Back can be tapped', async () => {
      await tapControl(page, 'Menu');
      await waitState(page, Menu, 'the menu');
      await tapControl(page, 'Help');
      await waitState(page, Help, 'the help page');
      await tapControl(page, 'Back to the menu');
      await waitState(page, Menu, 'the menu again');
      // The records panel (state 6) and back.
      await tapControl(page, 'Records');
      await waitState(page, 6, 'the records panel');
      await tapControl(page, 'Back from the records');
      await waitState(page, Menu, 'the menu after the records');
      await tapControl(page, 'Play');
      await waitState(page, Playing, 'a run from the Play control');
      await tapControl(page, 'Flare');
      const [x, y] = await middle();
      await page.touchscreen.touchStart(x, y);
      await page.touchscreen.touchMove(x, y + 60);
      await waitState(page, GameOver, 'the end of the run');
      await page.touchscreen.touchEnd();
      await tapControl(page, 'Restart');
      await waitState(page, Playing, 'a new run');
    });
    await step('a cancelled touch releases the steering', async () => {
      const client = await page.createCDPSession();
      for (let attempt = 0; ; ++attempt) {
        assert.ok(attempt < 10, 'no run lasted long enough');
        if ((await state(page)) !== Playing) {
          await tapControl(page, 'Restart');
          await waitState(page, Playing, 'a new run');
        }
        const [x, y] = await middle();
        // Through one session from start to cancel (a touch belongs to it).
        const at = (px, py) => [{ x: px, y: py, id: 7, radiusX: 4, radiusY: 4, force: 1 }];
        await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(x, y) });
        for (let i = 1; i <= 4; ++i)
          await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(x + 15 * i, y) });
        const before = await call(page, 'fd_submarine_x');
        await waitFor('the submarine going right', async () =>
          (await call(page, 'fd_submarine_x')) > before + 10 || (await state(page)) !== Playing);
        await client.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
        await waitFor('the steering released', () => page.evaluate(() =>
          Module.fdSteer[0] === 0 && Module.fdSteer[1] === 0 && document.getElementById('stick').hidden));
        // Let go, the submarine slows to a stop (or the run ends: again).
        let last = await call(page, 'fd_submarine_x');
        const stopped = await waitFor('the submarine stopping', async () => {
          if ((await state(page)) !== Playing) return 'ended';
          const now = await call(page, 'fd_submarine_x');
          const still = now === last;
          last = now;
          return still ? 'stopped' : null;
        });
        if (stopped === 'stopped') break;
      }
      await client.detach();
    });
    await step('a swipe or a double tap neither scrolls nor zooms, nor holds a key', async () => {
      const [x, y, scale] = await middle();
      const c = (await geometry(page)).canvas;
      // On the canvas, then in the letterbox beside it.
      for (const [sx, sy] of [[x, y], [c.x / 2, y]]) {
        await page.touchscreen.touchStart(sx, sy + 100 * scale);
        for (let i = 1; i <= 6; ++i) await page.touchscreen.touchMove(sx + 5 * i, sy + 100 * scale - 40 * i);
        await page.touchscreen.touchEnd();
        await page.touchscreen.tap(sx, sy);
        await page.touchscreen.tap(sx, sy);
      }
      const g = await geometry(page);
      // Headless Chromium does not zoom on a synthesised pinch, so what
      // forbids it is read instead: no touch on the page may pan or zoom.
      assert.deepStrictEqual(await page.evaluate(() => ['stage', 'canvas'].map((id) =>
        getComputedStyle(document.getElementById(id)).touchAction)), ['none', 'none']);
      assert.deepStrictEqual([g.scroll.x, g.scroll.y, g.zoom], [0, 0, 1]);
      assert.deepStrictEqual(await page.evaluate(() => [document.scrollingElement.scrollTop, visualViewport.offsetTop]), [0, 0]);
      assert.deepStrictEqual(await page.evaluate(() => Module.fdSteer), [0, 0], 'a key stayed held');
    });
    await step('the Sound control turns the sound off', async () => {
      await tapControl(page, 'Sound');
      await waitFor('silence', () => page.evaluate(() => (Module.fdAudio.master.gain.fdTarget ?? Module.fdAudio.master.gain.value) === 0));
      await tapControl(page, 'Sound');
      await waitFor('sound again', () => page.evaluate(() => (Module.fdAudio.master.gain.fdTarget ?? Module.fdAudio.master.gain.value) > 0));
    });
    await step('the canvas and the controls stay inside the safe areas', async () => {
      const client = await page.createCDPSession();
      const insets = { top: 0, left: 47, bottom: 21, right: 47 };
      await client.send('Emulation.setSafeAreaInsetsOverride', { insets });
      try {
        const g = await waitFor('the layout inside the insets', async () => {
          const now = await geometry(page);
          return now.canvas.y + now.canvas.h <= phone.height - insets.bottom + 0.01 ? now : null;
        });
        const inside = (b) => b.x >= insets.left - 0.01 && b.y >= insets.top - 0.01 &&
          b.x + b.w <= phone.width - insets.right + 0.01 && b.y + b.h <= phone.height - insets.bottom + 0.01;
        assert.ok(inside(g.canvas), `canvas ${JSON.stringify(g.canvas)}`);
        for (const b of g.controls) assert.ok(inside(b), `${b.label} ${JSON.stringify(b)}`);
        assert.ok(phone.height - insets.bottom - g.canvas.h <= 1, 'not the largest inside the insets');
      } finally {
        await client.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 0, left: 0, bottom: 0, right: 0 } });
        await client.detach();
      }
    });
    await step('the Fullscreen control enters and leaves fullscreen', async () => {
      await tapControl(page, 'Fullscreen');
      await waitFor('fullscreen', () => page.evaluate(() => !!document.fullscreenElement));
      const g = await geometry(page);
      assert.ok(g.canvas.x >= 0 && g.canvas.x + g.canvas.w <= g.view.w + 0.01 && g.canvas.y + g.canvas.h <= g.view.h + 0.01);
      await tapControl(page, 'Fullscreen');
      await waitFor('fullscreen left', () => page.evaluate(() => !document.fullscreenElement));
    });
    await step('no script errors', async () => {
      assert.deepStrictEqual(errors, []);
    });
  } finally {
    if (session) await session.close();
  }
}

main().then(() => {
  console.log('PASS touch test');
}, (error) => {
  console.log(`FAIL touch test: ${error.message}`);
  process.exitCode = 1;
});
