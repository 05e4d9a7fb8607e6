// The page's game pad and rebinding in a real headless Chromium. No headless
// browser can be handed a real pad, so navigator.getGamepads answers a
// scripted pad in the standard mapping: Start starts, pauses and resumes a
// run, the left stick held down dives the submarine into the sea floor,
// Restart starts again, and a pad that goes away pauses the run. The pads are
// read only while one is there, and one there before the page loads is
// found. Then a key rebound on the keys panel works after a reload.
// Usage: node gamepad-test.js <build-web folder>
'use strict';
const assert = require('assert');
const path = require('path');
const { Menu, Playing, GameOver, Paused, waitFor, call, load, pressKey, openPage, stepper } =
  require('./page-lib');

const folder = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const Keys = 5;
// Standard mapping.
const buttonB = 1, buttonStart = 9;

async function main() {
  let session;
  const step = stepper();
  try {
    session = await openPage(folder);
    const { url, browser, page, errors } = session;
    // The scripted pad: none until a test plugs one in.
    await page.evaluateOnNewDocument(() => {
      window.fdPads = [null, null, null, null];
      window.fdPadReads = 0;
      navigator.getGamepads = () => (++window.fdPadReads, window.fdPads);
      window.fdPlugPad = () => {
        const buttons = [];
        for (let i = 0; i < 17; i++) buttons.push({ pressed: false, touched: false, value: 0 });
        const pad = { id: 'Scripted pad (STANDARD GAMEPAD)', index: 0, connected: true,
          mapping: 'standard', timestamp: 0, buttons, axes: [0, 0, 0, 0] };
        window.fdPads[0] = pad;
        const event = new Event('gamepadconnected');
        event.gamepad = pad;
        window.dispatchEvent(event);
      };
      window.fdUnplugPad = () => {
        const pad = window.fdPads[0];
        window.fdPads[0] = null;
        const event = new Event('gamepaddisconnected');
        event.gamepad = pad;
        window.dispatchEvent(event);
      };
    });
    const state = () => call(page, 'fd_state');
    const setButton = (b, down) => page.evaluate((i, d) => {
      window.fdPads[0].buttons[i] = { pressed: d, touched: d, value: d ? 1 : 0 };
    }, b, down);
    // Held until the game is in the state the button leads to, then let go
    // and seen let go.
    const pressUntil = async (b, wanted, what) => {
      await setButton(b, true);
      await waitFor(what, async () => (await state()) === wanted);
      await setButton(b, false);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    };

    const reads = () => page.evaluate(() => window.fdPadReads);
    const framesPass = (count) => page.evaluate((n) => new Promise((resolve) => {
      const next = () => (--n <= 0 ? resolve() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    }), count);

    await step('the page loads with no pad and reads none frame by frame', async () => {
      await load(page, url);
      assert.strictEqual(await state(), Menu);
      const before = await reads();
      await framesPass(30);
      assert.strictEqual(await reads(), before, 'no pad, no reading');
    });
    await step('a pad plugged in after load is used: Start starts a run', async () => {
      await page.evaluate(() => window.fdPlugPad());
      await pressUntil(buttonStart, Playing, 'a run started by Start');
    });
    await step('Start pauses and resumes the run', async () => {
      await pressUntil(buttonStart, Paused, 'the run paused by Start');
      await pressUntil(buttonStart, Playing, 'the run resumed by Start');
    });
    await step('the stick held down dives the submarine into the sea floor', async () => {
      const before = await call(page, 'fd_submarine_y');
      await page.evaluate(() => { window.fdPads[0].axes[1] = 1; });
      await waitFor('the submarine lower', async () => (await call(page, 'fd_submarine_y')) > before + 20);
      await waitFor('the run over', async () => (await state()) === GameOver);
      await page.evaluate(() => { window.fdPads[0].axes[1] = 0; });
    });
    await step('B restarts, and the pad going away pauses the run', async () => {
      await pressUntil(buttonB, Playing, 'a run restarted by B');
      await page.evaluate(() => window.fdUnplugPad());
      await waitFor('the run paused', async () => (await state()) === Paused);
      await framesPass(2);
      const before = await reads();
      await framesPass(30);
      assert.strictEqual(await reads(), before, 'the last pad gone, no more reading');
    });
    await step('a pad there before the page loads is found and used', async () => {
      const early = await browser.newPage();
      early.on('pageerror', (error) => errors.push(error.message));
      // Known to the browser already: no connected event comes.
      await early.evaluateOnNewDocument(() => {
        const buttons = [];
        for (let i = 0; i < 17; i++) buttons.push({ pressed: false, touched: false, value: 0 });
        const pad = { id: 'Scripted pad (STANDARD GAMEPAD)', index: 0, connected: true,
          mapping: 'standard', timestamp: 0, buttons, axes: [0, 0, 0, 0] };
        window.fdPads = [pad, null, null, null];
        navigator.getGamepads = () => window.fdPads;
      });
      await load(early, url);
      await early.evaluate(() => { window.fdPads[0].buttons[9] = { pressed: true, touched: true, value: 1 }; });
      await waitFor('a run started by Start', async () => (await call(early, 'fd_state')) === Playing);
      await early.close();
      await page.bringToFront();
    });
    await step('a key rebound on the keys panel works after a reload', async () => {
      await page.focus('#canvas');
      await pressKey(page, 'KeyP');
      await waitFor('the run resumed', async () => (await state()) === Playing);
      await page.evaluate(() => { Module.fdSaved = 0; });
      await pressKey(page, 'KeyP');
      await waitFor('paused', async () => (await state()) === Paused);
      // Back to the menu by Escape (the page starts the game again there).
      await pressKey(page, 'Escape');
      await waitFor('the menu', async () => (await state()) === Menu);
      await pressKey(page, 'KeyK');
      await waitFor('the keys panel', async () => (await state()) === Keys);
      for (let i = 0; i < 4; i++) await pressKey(page, 'ArrowDown'); // Play's row
      await pressKey(page, 'Enter');
      await pressKey(page, 'KeyG');
      // The settings file itself (the run quit by Escape stores its own files too).
      await waitFor('the binding stored', () => page.evaluate(() => new Promise((resolve) =>
        FathomdriftStore.load((files) => resolve(!!files['settings.ini'] &&
          /(^|\n)key\.play=g(\n|$)/.test(new TextDecoder().decode(files['settings.ini'])))))));
      await load(page, url);
      await page.focus('#canvas');
      await pressKey(page, 'KeyP');
      // Two frames on, the game's pass has read the key.
      await page.evaluate(() => new Promise((r) =>
        requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(r)))));
      assert.strictEqual(await state(), Menu, 'P no longer plays');
      await pressKey(page, 'KeyG');
      await waitFor('a run started by G', async () => (await state()) === Playing);
    });
    assert.deepStrictEqual(errors, []);
    console.log('PASS gamepad');
  } catch (error) {
    console.log(`FAIL gamepad: ${error.message}`);
    process.exitCode = 1;
  } finally {
    if (session) await session.close();
  }
}

main();
