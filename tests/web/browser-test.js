// The page in a real headless Chromium: it loads, the menu panel is on the
// canvas, P starts a run, an arrow moves the submarine, P shows the Paused
// panel, the record made survives a reload, and a hidden or unfocused page
// pauses a run. Usage: node browser-test.js <build-web folder> [--figures]
// With --figures it also plays a while and prints the page's figures.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');

const folder = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const figures = process.argv.includes('--figures');
const { Menu, Playing, GameOver, Paused, waitFor, call, panelShare, load, pressKey,
  pauseWithAPoint, openPage, stepper } = require('./page-lib');

async function main() {
  let session;
  const results = [];
  const step = stepper(results);
  try {
    session = await openPage(folder);
    const { url, browser, page, errors } = session;

    let firstFrame = 0;
    await step('the page loads and draws', async () => {
      firstFrame = await load(page, url);
    });
    await step('the menu panel is on the canvas', async () => {
      assert.strictEqual(await call(page, 'fd_state'), Menu);
      await waitFor('the menu panel', async () => (await panelShare(page)) > 0.2);
    });

    // The whole mix's gain (the game's post-mix: its mute), or null before
    // the sound is open; and a channel's gains, its effects' and the mix's.
    const mixGain = () => page.evaluate(() => Module.fdAudio ?
      (Module.fdAudio.master.gain.fdTarget ?? Module.fdAudio.master.gain.value) : null);
    const heard = (channel) => page.evaluate((n) => {
      const audio = Module.fdAudio, c = audio && audio.channels[n];
      const t = (p) => (p.fdTarget !== undefined ? p.fdTarget : p.value);
      return c && c.playing && c.source ? [t(c.left.gain) * t(audio.master.gain) * c.gain.gain.value,
        t(c.right.gain) * t(audio.master.gain) * c.gain.gain.value] : null;
    }, channel);
    const storedSetting = () => page.evaluate(() => new Promise((resolve) =>
      FathomdriftStore.load((files) => resolve(files['settings.ini'] ?
        new TextDecoder().decode(files['settings.ini']) : ''))));
    const soundCount = fs.readdirSync(path.join(folder, 'data', 'sounds')).length;

    await step('the sounds decode and play from the first key on', async () => {
      await waitFor('every sound decoded', () => page.evaluate((n) => !!Module.fdAudio &&
        Module.fdAudio.sounds.length === n && Module.fdAudio.sounds.every((s) => !!s.buffer),
        soundCount));
      await page.focus('#canvas');
      await pressKey(page, 'KeyX');
      await waitFor('the sound running', () => page.evaluate(() =>
        Module.fdAudio.context.state === 'running'));
      // The menu's bed loops on its channel (1), faded in to its own volume
      // (48 of 128) on both sides.
      await waitFor('the menu bed at its volume', async () => {
        const g = await heard(1);
        return g && Math.abs(g[0] - 48 / 128) < 0.002 && Math.abs(g[1] - 48 / 128) < 0.002;
      });
    });
    await step('S turns the sound off and the choice is kept across a reload', async () => {
      await pressKey(page, 'KeyS');
      await waitFor('silence', async () => (await mixGain()) === 0);
      await waitFor('the setting stored', async () => /sound=off/.test(await storedSetting()));
      await load(page, url);
      await waitFor('silence after the reload', async () => (await mixGain()) === 0);
      await page.focus('#canvas');
      await pressKey(page, 'KeyS');
      await waitFor('sound again', async () => (await mixGain()) > 0);
      await waitFor('the menu bed at its volume again', async () => {
        const g = await heard(1);
        return g && Math.abs(g[0] - 48 / 128) < 0.002;
      });
      await waitFor('the setting stored', async () => /sound=on/.test(await storedSetting()));
    });

    let recorded = 0;
    await step('P starts a run and the panel goes', async () => {
      await page.focus('#canvas');
      await pressKey(page, 'KeyP');
      await waitFor('a run', async () => (await call(page, 'fd_state')) === Playing);
      await waitFor('the panel gone', async () => (await panelShare(page)) < 0.05);
    });
    await step('the right arrow moves the submarine', async () => {
      const before = await call(page, 'fd_submarine_x');
      await page.keyboard.down('ArrowRight');
      await waitFor('the submarine moving right',
        async () => (await call(page, 'fd_submarine_x')) > before + 5 ||
                    (await call(page, 'fd_state')) !== Playing);
      await page.keyboard.up('ArrowRight');
      assert.strictEqual(await call(page, 'fd_state'), Playing, 'the run ended too soon');
    });
    await step('P shows the Paused panel and the record is kept', async () => {
      await pauseWithAPoint(page);
      await waitFor('the Paused panel', async () => (await panelShare(page)) > 0.2);
      // The run's bed (channel 0) glides to silence, then its channel pauses:
      // the game's glides move on in the page as on the desktop.
      await waitFor('the run bed paused', () => page.evaluate(() => {
        const c = Module.fdAudio.channels[0];
        return c.playing && c.paused && !c.source && c.left.gain.fdTarget === 0;
      }));
      recorded = await call(page, 'fd_highscore');
      assert.ok(recorded >= 1);
      await waitFor('the record stored', () => page.evaluate((n) => new Promise((resolve) =>
        FathomdriftStore.load((files) => resolve(!!files['highscore.log'] &&
          FathomdriftStore.pointsOf(files['highscore.log']) === n))), recorded));
    });
    await step('the record shows again after a reload', async () => {
      await load(page, url);
      await waitFor('the record read', async () => (await call(page, 'fd_highscore')) === recorded);
      assert.strictEqual(await call(page, 'fd_state'), Menu);
    });
    await step('a hidden page pauses the run', async () => {
      await page.focus('#canvas');
      await pressKey(page, 'KeyP');
      await waitFor('a run', async () => (await call(page, 'fd_state')) === Playing);
      await page.evaluate(() => {
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await waitFor('Paused', async () => (await call(page, 'fd_state')) === Paused);
      await waitFor('the sound suspended', () => page.evaluate(() =>
        Module.fdAudio.context.state === 'suspended'));
    });
    await step('a page that loses the focus pauses the run', async () => {
      await page.evaluate(() => {
        Object.defineProperty(document, 'hidden', { value: false, configurable: true });
        Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await waitFor('the sound again', () => page.evaluate(() =>
        Module.fdAudio.context.state === 'running'));
      await pressKey(page, 'KeyP');
      await waitFor('the run again', async () => (await call(page, 'fd_state')) === Playing);
      await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
      await waitFor('Paused', async () => (await call(page, 'fd_state')) === Paused);
    });
    await step('Escape ends the game and the page starts it again at the menu', async () => {
      await pressKey(page, 'Escape');
      await waitFor('the menu', async () => (await call(page, 'fd_state')) === Menu);
      await waitFor('the menu panel', async () => (await panelShare(page)) > 0.2);
      assert.strictEqual(await call(page, 'fd_highscore'), recorded);
    });
    await step('two tabs never lose the higher record', async () => {
      const other = await browser.newPage();
      other.on('pageerror', (error) => errors.push(error.message));
      await load(other, url);
      const record = (points) => `[HIGHSCORE]\ndistance=1\npoints=${points}\ntime=00:01\n`;
      const save = (tab, points) => tab.evaluate((text) => {
        FS.writeFile('/save/highscore.log.new', text);
        FS.rename('/save/highscore.log.new', '/save/highscore.log');
      }, record(points));
      const stored = (tab) => tab.evaluate(() => new Promise((resolve) =>
        FathomdriftStore.load((files) => resolve(files['highscore.log'] ?
          FathomdriftStore.pointsOf(files['highscore.log']) : -1))));
      const onFile = (tab) => tab.evaluate(() =>
        FathomdriftStore.pointsOf(FS.readFile('/save/highscore.log')));
      await save(page, recorded + 50);
      await waitFor('the first tab\'s record stored', async () => (await stored(other)) === recorded + 50);
      // The other tab still holds the older, lower record and writes a lower one.
      await save(other, recorded + 20);
      await waitFor('the lower record refused', async () => (await onFile(other)) === recorded + 50);
      assert.strictEqual(await stored(page), recorded + 50);
      await save(other, recorded + 60);
      await waitFor('a higher record stored', async () => (await stored(page)) === recorded + 60);
      await other.close();
    });
    await step('the status line and the keys line name the keys as the player has them bound', async () => {
      const line = (id) => page.$eval(id, (p) => p.textContent);
      const stateName = () => page.evaluate(() => Module.UTF8ToString(Module._fd_state_name(Module._fd_state())));
      await waitFor('the menu\'s line', async () => /^Press P to play, H for help\./.test(await line('#status')));
      assert.match(await line('#keys'),
        /^Arrows steer, F releases a flare, P plays and pauses, H help, S sound on\/off, O settings, Escape ends the game/);
      // Play rebound to J on the keys panel (its fifth row): both lines follow.
      await page.focus('#canvas');
      await pressKey(page, 'KeyK');
      await waitFor('the keys panel', async () => (await stateName()) === 'Keys');
      for (let i = 0; i < 4; ++i) await pressKey(page, 'ArrowDown');
      await pressKey(page, 'Enter');
      await pressKey(page, 'KeyJ');
      await pressKey(page, 'Escape');
      await waitFor('the menu', async () => (await stateName()) === 'Menu');
      await waitFor('the rebound key in the status line', async () => /^Press J to play, H for help\./.test(await line('#status')));
      assert.match(await line('#keys'), /, J plays and pauses,/);
      await waitFor('the binding stored', async () => /key\.play=j/.test(await storedSetting()));
    });
    await step('two tabs keep each other\'s settings', async () => {
      const other = await browser.newPage();
      other.on('pageerror', (error) => errors.push(error.message));
      await load(other, url);
      const onFile = (tab) => tab.evaluate(() => {
        try {
          return new TextDecoder().decode(FS.readFile('/save/settings.ini'));
        } catch (e) {
          return '';
        }
      });
      const soundBefore = /sound=off/.test(await storedSetting()) ? 'off' : 'on';
      const soundAfter = soundBefore === 'off' ? 'on' : 'off';
      // This tab binds Flare to G on the keys panel (K, Flare is the sixth row).
      await page.bringToFront();
      await page.focus('#canvas');
      await pressKey(page, 'KeyK');
      for (let i = 0; i < 5; ++i) await pressKey(page, 'ArrowDown');
      await pressKey(page, 'Enter');
      await pressKey(page, 'KeyG');
      await waitFor('the binding stored', async () => /key\.flare=g/.test(await storedSetting()));
      await pressKey(page, 'Escape');
      await waitFor('the menu', async () => (await call(page, 'fd_state')) === Menu);
      // The other tab, loaded before, turns the sound over.
      await other.bringToFront();
      await other.focus('#canvas');
      await pressKey(other, 'KeyS');
      await waitFor('the sound stored', async () => new RegExp('sound=' + soundAfter).test(await storedSetting()));
      const stored = await storedSetting();
      assert.ok(/key\.flare=g/.test(stored), `the binding lost: ${JSON.stringify(stored)}`);
      assert.ok(/key\.flare=g/.test(await onFile(other)), 'the other tab\'s file lacks the binding');
      await other.close();
      await page.bringToFront();
      await load(page, url);
      const reloaded = await onFile(page);
      assert.ok(/key\.flare=g/.test(reloaded) && new RegExp('sound=' + soundAfter).test(reloaded), reloaded);
    });
    await step('keys with Ctrl, Alt or Meta, and Tab, are left to the browser', async () => {
      // As the browser sends them (keyCode is what the page reads): true
      // when the page left the key's default action to the browser.
      const send = (type, keyCode, code, mods = {}) => page.evaluate((type, keyCode, code, mods) => {
        const e = new KeyboardEvent(type, Object.assign({ code, key: code, bubbles: true, cancelable: true }, mods));
        Object.defineProperty(e, 'keyCode', { get: () => keyCode });
        Object.defineProperty(e, 'which', { get: () => keyCode });
        return window.dispatchEvent(e);
      }, type, keyCode, code, mods);
      await page.focus('#canvas');
      assert.strictEqual(await call(page, 'fd_state'), Menu);
      const ctrl = { ctrlKey: true }, alt = { altKey: true }, meta = { metaKey: true };
      const cases = [[82, 'KeyR', ctrl], [76, 'KeyL', ctrl], [70, 'KeyF', ctrl], [80, 'KeyP', ctrl],
        [68, 'KeyD', ctrl], [49, 'Digit1', ctrl], [37, 'ArrowLeft', alt], [73, 'KeyI', { ctrlKey: true, shiftKey: true }],
        [74, 'KeyJ', ctrl], [74, 'KeyJ', meta], [74, 'KeyJ', alt], [9, 'Tab', {}], [9, 'Tab', { shiftKey: true }]];
      for (const [keyCode, code, mods] of cases) {
        for (const type of ['keydown', 'keyup'])
          assert.ok(await send(type, keyCode, code, mods), `${type} ${code} ${JSON.stringify(mods)} was taken`);
      }
      // The same key alone is the game's (J, as Play is bound now): one
      // press starts a run (had the three J with a modifier reached the
      // game, it would have been four), one more pauses it.
      assert.ok(!(await send('keydown', 74, 'KeyJ')), 'J alone was not taken');
      assert.ok(!(await send('keyup', 74, 'KeyJ')), 'the release of J was not taken');
      await waitFor('a run', async () => (await call(page, 'fd_state')) === Playing);
      assert.ok(!(await send('keydown', 74, 'KeyJ')), 'J alone was not taken');
      assert.ok(!(await send('keyup', 74, 'KeyJ')), 'the release of J was not taken');
      await waitFor('Paused', async () => (await call(page, 'fd_state')) === Paused);
      // Tab moves the focus on, off the game's canvas.
      await page.keyboard.press('Tab');
      assert.ok(await page.evaluate(() => document.activeElement !== document.getElementById('canvas')),
        'Tab left the focus on the canvas');
    });
    await step('no script errors', async () => {
      assert.deepStrictEqual(errors, []);
    });

    if (figures) {
      // Passes of ordinary runs. The other tab took the focus: a run
      // started now may pause at once, and P goes on with it.
      await page.bringToFront();
      await page.focus('#canvas');
      await waitFor('a run', async () => {
        if ((await call(page, 'fd_state')) !== Playing) await pressKey(page, 'KeyP');
        return (await call(page, 'fd_state')) === Playing;
      });
      await page.evaluate(() => Module._fd_pass_reset());
      const end = Date.now() + 20000;
      while (Date.now() < end) {
        if ((await call(page, 'fd_state')) === GameOver) await pressKey(page, 'KeyR');
        await page.keyboard.down('ArrowUp');
        await new Promise((resolve) => setTimeout(resolve, 300));
        await page.keyboard.up('ArrowUp');
        await new Promise((resolve) => setTimeout(resolve, 700));
      }
      const f = await page.evaluate(() => [0, 1, 2, 3].map((i) => Module._fd_pass_figure(i)));
      const c = await page.evaluate(() => [0, 1, 2, 3].map((i) => Module._fd_copy_figure(i)));
      const isolated = await page.evaluate(() => window.crossOriginIsolated);
      console.log(`FIGURE first frame ${firstFrame.toFixed(0)} ms after navigation (first load)`);
      const cached = await load(page, url);
      console.log(`FIGURE first frame ${cached.toFixed(0)} ms after navigation (reload)`);
      const ms = (v) => `${v.toFixed(3)} ms (${(v / c[1]).toFixed(2)}x)`;
      console.log(`FIGURE baseline, whole background copy after each Playing pass (${c[0]}): median ${c[1].toFixed(3)} ms` +
                  `${isolated ? '' : ' (clock in 0.1 ms steps)'}`);
      console.log(`FIGURE Playing passes ${f[0]}: median ${ms(f[1])}, 99th percentile ${ms(f[2])}, slowest ${ms(f[3])}`);
    }
  } finally {
    if (session) await session.close();
  }
  return results;
}

main().then(() => {
  console.log('PASS browser test');
}, (error) => {
  console.log(`FAIL browser test: ${error.message}`);
  process.exitCode = 1;
});
