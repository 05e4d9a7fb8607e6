// The page served by a real board (fathomdrift-board, its runs replayed by
// the desktop's fathomdrift --verify): it finds the board, a daily dive
// played into the floor is offered, sent under a name with markup in it,
// listed and shown (the name as text) with the player's place; with the
// board stopped the next dive is kept in the browser and said to be, and
// once the board is back it is sent and listed; the player removes a run of
// theirs; in Classic the page shows no board and asks it nothing.
// Usage: node board-test.js <build-web folder> <folder of fathomdrift-board>
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Menu, Playing, GameOver, waitFor, call, load, pressKey, launch, stepper, storeSettings } = require('./page-lib');

const folder = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const serverFolder = path.resolve(process.argv[3] || path.join(__dirname, '../../build-board'));
const name = '<b>Ann</b>';

// The board on a port of its own choosing (or the one given), its data in data.
async function startBoard(data, port) {
  const portFile = path.join(data, 'port');
  fs.rmSync(portFile, { force: true });
  const child = spawn(path.join(serverFolder, 'fathomdrift-board'),
    ['--data', data, '--host', '127.0.0.1', '--port', String(port || 0), '--port-file', portFile,
     '--pages', folder, '--game', path.join(serverFolder, 'fathomdrift')],
    // Its game finds its pictures from the build tree (../resources).
    { cwd: serverFolder, stdio: ['ignore', 'inherit', 'inherit'] });
  child.exited = new Promise((resolve) => child.on('exit', resolve));
  const found = await waitFor('the board\'s port', async () => {
    if (child.exitCode !== null) throw new Error(`the board ended (exit ${child.exitCode})`);
    try { return Number(fs.readFileSync(portFile, 'utf8').trim()) || null; } catch (e) { return null; }
  });
  child.port = found;
  return child;
}

async function stopBoard(child) {
  if (!child || child.exitCode !== null) return;
  child.kill('SIGTERM');
  await child.exited;
}

// From the menu (or the game-over panel, whose restart dives again), a
// daily dive steered into the sea floor.
async function dive(page, key) {
  await pressKey(page, key);
  await waitFor('a dive', async () => (await call(page, 'fd_state')) === Playing);
  await page.keyboard.down('ArrowDown');
  await waitFor('the dive\'s end', async () => (await call(page, 'fd_state')) === GameOver);
  await page.keyboard.up('ArrowDown');
}

let lastSaid = '';
const said = async (page) => (lastSaid = await page.evaluate(() => Module.fdBoardSaid || ''));
const queued = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('fathomdrift-board-queue') || '[]').length);


async function send(page) {
  await waitFor('the offer to send', () => page.evaluate(() => !document.getElementById('board-send').hidden));
  const field = await page.$('#board-name');
  // What the form remembers from the last dive, replaced.
  await field.click({ clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.keyboard.type(name);
  await page.click('#board-send input[type=submit]');
}

async function main() {
  const data = fs.mkdtempSync(path.join(process.env.TMPDIR || os.tmpdir(), 'fathomdrift-board-'));
  let board, browser;
  const step = stepper();
  try {
    board = await startBoard(data);
    const url = `http://127.0.0.1:${board.port}/`;
    browser = await launch();
    const page = await browser.newPage();
    waitFor.page = page;
    await page.setViewport({ width: 1160, height: 980 });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));

    await step('the page finds the board it is served by and shows its panel', async () => {
      await load(page, url);
      await waitFor('the menu', async () => (await call(page, 'fd_state')) === Menu);
      await waitFor('the board found', () => page.evaluate(() => Module.fdBoardReachable === true));
      await waitFor('the panel', () => page.evaluate(() => !document.getElementById('board').hidden));
    });

    await step('a daily dive is sent under a name and listed; the board shows it as text, with the place', async () => {
      await dive(page, 'KeyD');
      await send(page);
      await waitFor('the rank', async () => /^Your dive is 1st of 1 /.test(await said(page)));
      const shown = await waitFor('the board listed', () => page.evaluate(() =>
        Module.fdBoardShown && Module.fdBoardShown.total > 0 && Module.fdBoardShown));
      if (shown.total !== 1 || shown.names[0] !== name || shown.place !== 1)
        throw new Error('the board shows ' + JSON.stringify(shown));
      const markup = await page.evaluate(() => document.querySelector('#board-list b') !== null);
      if (markup) throw new Error('the name was taken as markup');
      if (await queued(page)) throw new Error('a sent dive is still queued');
    });

    await step('with the board stopped, a dive is kept and said to be', async () => {
      await stopBoard(board);
      await dive(page, 'KeyR');
      await send(page);
      await waitFor('the board unreachable said', async () => /cannot be reached/.test(await said(page)));
      if ((await queued(page)) !== 1) throw new Error('the dive is not kept');
    });

    await step('the board back, the kept dive goes (the online event) and is listed', async () => {
      board = await startBoard(data, board.port);
      await page.evaluate(() => window.dispatchEvent(new Event('online')));
      await waitFor('the kept dive sent', async () => /^Your dive is [12](st|nd) of 2 /.test(await said(page)));
      await waitFor('the board of two', () => page.evaluate(() => Module.fdBoardShown && Module.fdBoardShown.total === 2));
      if (await queued(page)) throw new Error('the dive is still queued');
      if (process.env.FATHOMDRIFT_BOARD_SHOT) {
        await page.evaluate(() => { document.getElementById('board-all').open = true; });
        await page.screenshot({ path: process.env.FATHOMDRIFT_BOARD_SHOT });
      }
    });

    await step('the player removes their own run with the key the page keeps', async () => {
      await page.evaluate(() => { document.getElementById('board-all').open = true; });
      await page.click('#board-list li.mine button');
      await waitFor('the removal said', async () => /removed/.test(await said(page)));
      await waitFor('the board of one', () => page.evaluate(() => Module.fdBoardShown.total === 1));
    });

    await step('in Classic the page shows no board and asks it nothing', async () => {
      const asked = [];
      page.on('request', (request) => { if (/\/api\//.test(request.url())) asked.push(request.url()); });
      await storeSettings(page, 'classic=on\n');
      await load(page, url);
      await waitFor('the menu', async () => (await call(page, 'fd_state')) === Menu);
      await dive(page, 'KeyP');
      await pressKey(page, 'KeyM');
      await waitFor('the menu again', async () => (await call(page, 'fd_state')) === Menu);
      if (!(await page.evaluate(() => document.getElementById('board').hidden))) throw new Error('the board is shown');
      if (asked.length) throw new Error('the page asked ' + asked.join(', '));
    });

    await step('no page errors', async () => {
      if (errors.length) throw new Error(errors.join('; '));
    });
  } catch (error) {
    console.log(`FAIL board page: ${error.message} (the page said: ${lastSaid})`);
    process.exitCode = 1;
  } finally {
    if (browser) await browser.close();
    await stopBoard(board);
    fs.rmSync(data, { recursive: true, force: true });
  }
}

main();
