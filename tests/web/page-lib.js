// What the page's browser tests share: launching Debian's headless Chromium,
// waiting for a state with a generous deadline, calling the game's exports,
// reading the canvas, and running named steps.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve');

const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
// Generous: a loaded machine may take many seconds per step.
const deadlineMs = 120000;

const Menu = 0, Playing = 1, GameOver = 2, Paused = 3;

// The dialog panels: 550 x 300 in the middle, their inside 0x21323C at alpha
// 140 over the water 0x2F76A2, as SDL blends it.
const panel = { x: 275, y: 225, w: 550, h: 300 };
const panelOverWater = [39, 80, 106];

async function waitFor(what, check) {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}` + (waitFor.page ? ` (state ${await call(waitFor.page, 'fd_state')})` : ''));
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const call = (page, name) => page.evaluate((n) => Module['_' + n](), name);

// The share of the panel's inside (frame and text rows aside) that has the
// panel's colour over the water.
async function panelShare(page) {
  return page.evaluate((p, colour) => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(p.x + 12, p.y + 12, p.w - 24, p.h - 24).data;
    let hits = 0;
    for (let i = 0; i < data.length; i += 4)
      if (Math.abs(data[i] - colour[0]) <= 3 && Math.abs(data[i + 1] - colour[1]) <= 3 &&
          Math.abs(data[i + 2] - colour[2]) <= 3)
        ++hits;
    return hits / (data.length / 4);
  }, panel, panelOverWater);
}

async function load(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await waitFor('the first frame', () => page.evaluate(() => !!(window.Module && Module.fdFirstFrame)));
  return page.evaluate(() => Module.fdFirstFrame);
}

async function pressKey(page, key) {
  await page.keyboard.down(key);
  await page.keyboard.up(key);
}

// From a run under way: runs played (R starts the next) until one reaches
// a point, which is then paused. A point comes every 100 metres; an
// unsteered run crashes first about four times in five, so runs are made
// again (a few seconds each) until one gets there.
async function pauseWithAPoint(page) {
  for (let attempt = 0; ; ++attempt) {
    if (attempt >= 40) throw new Error('no run lasted 100 metres');
    if (attempt > 0) {
      await pressKey(page, 'KeyR');
      await waitFor('a new run', async () => (await call(page, 'fd_state')) === Playing);
    }
    await waitFor('a point or the end of the run', async () =>
      (await call(page, 'fd_highscore')) >= 1 || (await call(page, 'fd_state')) !== Playing);
    if ((await call(page, 'fd_state')) !== Playing) continue;
    await pressKey(page, 'KeyP');
    // The run may end by itself in the same moment.
    const state = await waitFor('Paused or the end of the run', async () => {
      const s = await call(page, 'fd_state');
      return s === Paused || s === GameOver ? s : 0;
    });
    if (state === Paused) return;
  }
}

// Debian's Chromium, headless, in a fresh profile (removed by close()).
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fathomdrift-web-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      fs.rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

// The page's files in folder served, Chromium launched and one page opened
// (the one waitFor reads; 1160 x 860 unless viewport says, none: left as
// opened), its script errors collected; close() ends the browser and the
// server.
async function openPage(folder, viewport = { width: 1160, height: 860 }) {
  const server = await serve(folder, 0);
  let browser;
  try {
    browser = await launch();
    const page = await browser.newPage();
    waitFor.page = page;
    if (viewport) await page.setViewport(viewport);
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const url = `http://127.0.0.1:${server.address().port}/`;
    const close = async () => {
      try {
        await browser.close();
      } finally {
        server.close();
      }
    };
    return { server, url, browser, page, errors, close };
  } catch (error) {
    if (browser) await browser.close();
    server.close();
    throw error;
  }
}

// Named steps: each prints PASS or FAIL, and a failure ends the test.
function stepper(results = []) {
  return async (name, body) => {
    try {
      await body();
      results.push(['PASS', name]);
      console.log(`PASS ${name}`);
    } catch (error) {
      results.push(['FAIL', name]);
      console.log(`FAIL ${name}: ${error.message}`);
      throw error;
    }
  };
}

// settings.ini in the page's store, for the next load.
const storeSettings = (page, text) => page.evaluate((text) => new Promise((resolve, reject) => {
  if (FathomdriftStore.db) FathomdriftStore.db.close();
  FathomdriftStore.db = null;
  const request = indexedDB.open('fathomdrift');
  request.onsuccess = () => {
    const db = request.result;
    const t = db.transaction('files', 'readwrite');
    t.objectStore('files').put(new TextEncoder().encode(text), 'settings.ini');
    t.oncomplete = () => { db.close(); resolve(); };
    t.onerror = () => reject(new Error(String(t.error)));
  };
  request.onerror = () => reject(new Error(String(request.error)));
}), text);

module.exports = { chromium, deadlineMs, Menu, Playing, GameOver, Paused, panel, panelOverWater,
  waitFor, call, panelShare, load, pressKey, pauseWithAPoint, launch, openPage, stepper,
  storeSettings };
