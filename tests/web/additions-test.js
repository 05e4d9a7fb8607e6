// The additions in the page: a new player's run shows its first prompt on
// the canvas and the pause's R restarts it; with classic=on in the store's
// settings.ini (a reload later) no prompt comes and R does nothing while
// paused; on a touch device the pause shows Restart and Menu.
// Usage: node additions-test.js <build-web folder>
'use strict';
const path = require('path');
const { Menu, Playing, Paused, waitFor, call, load, pressKey, openPage, stepper, storeSettings } = require('./page-lib');

const folder = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
// The prompt band's lower line, drawn across the middle of its rows.
const accent = [0xF2, 0xC1, 0x4E];

const promptOnCanvas = (page) => page.evaluate((colour) => {
  const data = document.getElementById('canvas').getContext('2d').getImageData(550, 85, 1, 15).data;
  for (let i = 0; i < data.length; i += 4)
    if (Math.abs(data[i] - colour[0]) <= 3 && Math.abs(data[i + 1] - colour[1]) <= 3 &&
        Math.abs(data[i + 2] - colour[2]) <= 3)
      return true;
  return false;
}, accent);


async function menu(page, url) {
  await load(page, url);
  await waitFor('the menu', async () => (await call(page, 'fd_state')) === Menu);
}

async function main() {
  let session;
  const step = stepper();
  try {
    session = await openPage(folder);
    const { url, page, errors } = session;

    await step('a new player\'s first run shows a prompt on the canvas', async () => {
      await menu(page, url);
      await pressKey(page, 'KeyP');
      await waitFor('a run', async () => (await call(page, 'fd_state')) === Playing);
      await waitFor('a prompt', async () => (await call(page, 'fd_prompt')) > 0);
      await waitFor('the prompt on the canvas', () => promptOnCanvas(page));
    });
    await step('the pause offers R, and R restarts the run', async () => {
      await pressKey(page, 'KeyP');
      await waitFor('paused', async () => (await call(page, 'fd_state')) === Paused);
      if ((await call(page, 'fd_pause_exits')) !== 1) throw new Error('no exits offered');
      await pressKey(page, 'KeyR');
      await waitFor('a fresh run', async () => (await call(page, 'fd_state')) === Playing &&
        (await call(page, 'fd_distance')) < 5);
    });
    await step('classic=on in the store: no prompt, and R does nothing while paused', async () => {
      await storeSettings(page, 'classic=on\n');
      await menu(page, url);
      if ((await call(page, 'fd_pause_exits')) !== 0) throw new Error('exits offered in Classic');
      await pressKey(page, 'KeyP');
      await waitFor('a run', async () => (await call(page, 'fd_state')) === Playing);
      const start = await call(page, 'fd_passes');
      await waitFor('30 passes', async () => (await call(page, 'fd_passes')) > start + 30);
      if ((await call(page, 'fd_prompt')) !== 0 || await promptOnCanvas(page)) throw new Error('a prompt in Classic');
      const before = await call(page, 'fd_distance');
      await pressKey(page, 'KeyP');
      await waitFor('paused', async () => (await call(page, 'fd_state')) === Paused);
      // R and M first, then P: Classic resumes the same run.
      await pressKey(page, 'KeyR');
      await pressKey(page, 'KeyM');
      await pressKey(page, 'KeyP');
      await waitFor('the run resumed', async () => (await call(page, 'fd_state')) !== Paused);
      if ((await call(page, 'fd_state')) !== Playing || (await call(page, 'fd_distance')) < before)
        throw new Error('R or M left the pause in Classic');
    });
    await step('no script errors', async () => {
      if (errors.length) throw new Error(errors.join('; '));
    });
  } finally {
    if (session) await session.close();
  }
}

main().then(() => console.log('PASS additions'), (error) => {
  console.log(`FAIL additions: ${error.stack}`);
  process.exitCode = 1;
});
