// The page's settings in headless Chromium: the settings panel by keys and
// by touch, the music level reaching the page's Web Audio gains and kept
// across a reload, the sound control's aria-pressed following the sound,
// and the store asking once for lasting storage (a scripted
// navigator.storage that refuses), said once as the page's notice.
// Usage: node settings-test.js <build-web folder>
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { Menu, waitFor, call, load, pressKey, openPage, stepper } = require('./page-lib');

const folder = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const shots = process.argv[3] || '/tmp/page-shots';
// The panel's lines: the frame rate, fullscreen, sound, the music and the
// effects levels, Classic (the settings table's titled rows, in order).
const MUSIC_LINE = 3;
const SETTINGS = 7; // after the records panel (6)
// 4 dB a step below 100.
const gainOf = (level) => (level <= 0 ? 0 : Math.pow(10, (-(100 - level) / 10) * 4 / 20));

async function main() {
  let session;
  const step = stepper();
  try {
    session = await openPage(folder);
    const { url, browser, page, errors } = session;
    // The browser's storage as a script: never kept yet, and refusing.
    await page.evaluateOnNewDocument(() => {
      window.fdPersistCalls = 0;
      const storage = {
        persisted: () => Promise.resolve(false),
        persist: () => { window.fdPersistCalls++; return Promise.resolve(false); },
        estimate: () => Promise.resolve({ usage: 0, quota: 1 << 30 }),
      };
      Object.defineProperty(navigator, 'storage', { get: () => storage, configurable: true });
    });

    const heard = (channel) => page.evaluate((n) => {
      const audio = Module.fdAudio, c = audio && audio.channels[n];
      const t = (p) => (p.fdTarget !== undefined ? p.fdTarget : p.value);
      return c && c.playing && c.source ? t(c.left.gain) * t(audio.master.gain) * c.gain.gain.value : null;
    }, channel);
    const stored = () => page.evaluate(() => new Promise((resolve) =>
      FathomdriftStore.load((files) => resolve(files['settings.ini'] ?
        new TextDecoder().decode(files['settings.ini']) : ''))));
    const soundPressed = () => page.$eval('button[data-action="sound"]', (b) => b.getAttribute('aria-pressed'));

    await step('the page loads at the menu, the sound control pressed', async () => {
      await load(page, url);
      assert.strictEqual(await call(page, 'fd_state'), Menu);
      await waitFor('aria-pressed true', async () => (await soundPressed()) === 'true');
    });
    await step('S: the sound control no longer pressed; lasting storage asked once, refused, said', async () => {
      await page.focus('#canvas');
      await pressKey(page, 'KeyX');
      await pressKey(page, 'KeyS');
      await waitFor('aria-pressed false', async () => (await soundPressed()) === 'false');
      await waitFor('the setting kept', async () => /sound=off/.test(await stored()));
      await waitFor('persist() asked', () => page.evaluate(() => window.fdPersistCalls === 1));
      await waitFor('the refusal said, as a notice', async () =>
        page.evaluate(() => Module.fdNotices.some((t) => /did not agree to keep them/.test(t))));
      await pressKey(page, 'KeyS');
      await waitFor('aria-pressed true again', async () => (await soundPressed()) === 'true');
      await waitFor('the setting kept', async () => /sound=on/.test(await stored()));
      assert.strictEqual(await page.evaluate(() => window.fdPersistCalls), 1);
    });
    await step('the settings panel by keys: the music level down two steps, the bed follows', async () => {
      // The menu's bed (channel 1) at its own volume, 48 of 128.
      const before = 48 / 128;
      await waitFor('the menu bed at its volume', async () => {
        const g = await heard(1);
        return g !== null && Math.abs(g - before) < 0.002;
      });
      await pressKey(page, 'KeyO');
      await waitFor('the settings panel', async () => (await call(page, 'fd_state')) === SETTINGS);
      for (let i = 0; i < MUSIC_LINE; ++i) await pressKey(page, 'ArrowDown');
      await pressKey(page, 'ArrowLeft');
      await pressKey(page, 'ArrowLeft');
      await waitFor('music.volume=80 kept', async () => /music\.volume=80/.test(await stored()));
      fs.mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: path.join(shots, 'settings-desktop.png') });
      await waitFor('the bed 8 dB down', async () => {
        const g = await heard(1);
        return g !== null && Math.abs(g - before * gainOf(80)) < 0.002;
      });
      await pressKey(page, 'KeyO');
      await waitFor('the menu', async () => (await call(page, 'fd_state')) === Menu);
    });
    await step('after a reload the level is read again and the bed plays at it', async () => {
      await load(page, url);
      await page.focus('#canvas');
      await pressKey(page, 'KeyX');
      await waitFor('the bed at 80', async () => {
        const g = await heard(1);
        return g !== null && Math.abs(g - (48 / 128) * gainOf(80)) < 0.002;
      });
    });
    await step('by touch: the panel\'s buttons change the music level', async () => {
      await page.setViewport({ width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true });
      await load(page, url);
      const tap = async (label) => {
        const handle = await waitFor(`the ${label} button`, async () => {
          const found = await page.$(`button[aria-label="${label}"]:not([hidden])`);
          return found && (await found.boundingBox()) ? found : null;
        });
        const b = await handle.boundingBox();
        await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
      };
      await tap('Settings');
      await waitFor('the settings panel', async () => (await call(page, 'fd_state')) === SETTINGS);
      for (let i = 0; i < MUSIC_LINE; ++i) await tap('Next setting');
      await tap('More');
      await waitFor('music.volume=90 kept', async () => /music\.volume=90/.test(await stored()));
      fs.mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: path.join(shots, 'settings-phone-844x390.png') });
      await tap('Back to the menu');
      await waitFor('the menu', async () => (await call(page, 'fd_state')) === Menu);
    });
    // Phones in both orientations and a small tablet: the panels speak of
    // taps, the bar's texts are at least 11 CSS pixels tall, and a notice
    // never covers the bar or the playfield during a run.
    const phones = [{ width: 375, height: 667 }, { width: 412, height: 915 }, { width: 844, height: 390 },
      { width: 667, height: 375 }, { width: 820, height: 1180 }];
    for (const phone of phones) {
      await step(`${phone.width}x${phone.height}: tap words, bar texts 11 px or more, no notice in a run`, async () => {
        const p = await browser.newPage();
        waitFor.page = p;
        await p.setViewport({ width: phone.width, height: phone.height, isMobile: true, hasTouch: true,
          isLandscape: phone.width > phone.height });
        await load(p, url);
        await waitFor('tap words', async () => (await call(p, 'fd_touch_spoken')) === 1);
        const texts = () => p.evaluate(() => {
          const layout = Module.fdLayout;
          const bar = document.getElementById('bar');
          const spans = [...bar.querySelectorAll('span')].filter((e) => e.textContent && !e.classList.contains('mark'));
          return { gameText: 20 * layout.scale, shown: !bar.hidden,
            sizes: spans.map((e) => parseFloat(getComputedStyle(e).fontSize)),
            heights: spans.map((e) => e.getBoundingClientRect().height), words: spans.map((e) => e.textContent) };
        });
        const t = await waitFor('the bar', async () => {
          const now = await texts();
          return now.gameText >= 11 || (now.shown && now.words.length >= 4) ? now : null;
        });
        if (t.gameText < 11) {
          assert.ok(t.sizes.every((s) => s >= 11), JSON.stringify(t));
          assert.ok(t.heights.every((h) => h >= 11), JSON.stringify(t));
          assert.ok(/^Distance: \d+m$/.test(t.words[0]), JSON.stringify(t));
        }
        // A run, then a notice: it waits for the pause.
        const tapCanvas = async () => {
          const b = await (await p.$('#canvas')).boundingBox();
          await p.touchscreen.tap(b.x + b.width / 2, b.y + b.height * 0.7);
        };
        await tapCanvas();
        await waitFor('a run', async () => (await call(p, 'fd_state')) === 1);
        await p.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.dispatchEvent(
          new MessageEvent('message', { data: { version: 'test-' + Math.random() } })));
        await p.evaluate(() => new Promise((r) => setTimeout(r, 300)));
        const during = await p.evaluate(() => ({ hidden: document.getElementById('notice').hidden,
          told: Module.fdNotices.length, state: Module._fd_state() }));
        assert.ok(during.told >= 1, JSON.stringify(during));
        if (during.state === 1) assert.ok(during.hidden, 'a notice showed during the run');
        const handle = await waitFor('the pause button', async () => {
          const found = await p.$('button[aria-label="Pause"]:not([hidden])');
          return found && (await found.boundingBox()) ? found : null;
        });
        if ((await call(p, 'fd_state')) === 1) {
          const b = await handle.boundingBox();
          await p.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
        }
        await waitFor('paused or over', async () => [2, 3].includes(await call(p, 'fd_state')));
        await waitFor('the notice after the run', () => p.evaluate(() => !document.getElementById('notice').hidden));
        if (phone.width === 412) {
          fs.mkdirSync(shots, { recursive: true });
          await p.screenshot({ path: path.join(shots, 'phone-412x915-paused.png') });
        }
        await p.close();
      });
    }
    waitFor.page = page;
    assert.deepStrictEqual(errors, []);
  } finally {
    if (session) await session.close();
  }
}

main().then(() => process.exit(0), (error) => {
  console.log(`FAIL ${error.stack || error}`);
  process.exit(1);
});
