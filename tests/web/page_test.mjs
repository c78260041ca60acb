// The pages in headless Chromium: every corpus replay verified inside its page; a live session
// played by key presses (its recording is verified natively by the lane afterwards), the canvas read
// back equal to the game's own screenshot, the post-mix sound hash of the first seconds, and the
// page reloaded keeping the player's files. Waits on the game's frames and state, never on time.
// node page_test.mjs BUILD_WEB REPLAYS OUT_DIR   (puppeteer-core found through NODE_PATH)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { serve } from '../../platform/web/serve.mjs';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');
const [buildWeb, replays, out] = process.argv.slice(2);
fs.mkdirSync(out, { recursive: true });

let failed = 0;
let passed = 0;
function check(ok, what) {
  if (ok) {
    passed++;
    console.log(`ok: ${what}`);
  } else {
    failed++;
    console.log(`FAILED: ${what}`);
  }
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qorv-chromium-'));
const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required',
  `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const server = await serve(buildWeb, replays);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args,
  protocolTimeout: 600000 });
const minutes = 60000;

async function open(url) {
  const page = await browser.newPage();
  page.setDefaultTimeout(5 * minutes);
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.goto(url);
  return page;
}

// The game's frame counter: waits until it has moved on by n frames.
async function frames(page, n) {
  const now = await page.evaluate(() => Module.qorvFrames || 0);
  await page.waitForFunction((k) => (Module.qorvFrames || 0) >= k || Module.qorvExit !== undefined, {},
    now + n);
}

// F12 saves the game's screen: it must be the frame the canvas showed last as the file was written
// (the page keeps the frames it showed, newest last), pixel for pixel.
async function screenshotShown(page, file, where) {
  await press(page, 'F12');
  await page.waitForFunction((f) => Module.qorvShots[f] !== undefined, {}, file);
  const compared = await page.evaluate((f) => {
    const bmp = FS.readFile('/' + f);
    const view = new DataView(bmp.buffer, bmp.byteOffset);
    const offset = view.getUint32(10, true);
    const w = view.getInt32(18, true);
    const h = view.getInt32(22, true);
    const bpp = view.getUint16(28, true);
    const stride = Math.ceil((w * bpp / 8) / 4) * 4;
    // How many pixels of each frame shown last differ from the screenshot, newest first.
    const differ = Module.qorvShots[f].slice().reverse().map((frame) => {
      let n = 0;
      for (let y = 0; y < Math.abs(h); y++) {
        const row = offset + (h > 0 ? Math.abs(h) - 1 - y : y) * stride;
        for (let x = 0; x < w; x++) {
          const p = row + x * (bpp / 8);
          const at = (y * w + x) * 4;
          if (frame[at] !== bmp[p + 2] || frame[at + 1] !== bmp[p + 1] || frame[at + 2] !== bmp[p]) n++;
        }
      }
      return n;
    });
    const canvas = Module.canvas;
    return { w, h: Math.abs(h), bpp, cw: canvas.width, ch: canvas.height, differ };
  }, file);
  check(compared.w === 320 && compared.h === 240 && compared.cw === 320 && compared.ch === 240 &&
        compared.differ.length > 0 && compared.differ[0] === 0,
        `the canvas showed the game's screenshot of ${where} as its last frame, pixel for pixel ` +
        `(${compared.w}x${compared.h}x${compared.bpp}; pixels differing from the frames shown last, newest ` +
        `first: ${compared.differ.join(', ')})`);
}

async function press(page, key, held = 3) {
  await page.keyboard.down(key);
  await frames(page, held);
  await page.keyboard.up(key);
  await frames(page, 3);
}

try {
  // 1. The corpus, each replay verified inside its own page.
  for (const file of fs.readdirSync(replays).filter((f) => f.endsWith('.qrp')).sort()) {
    const episode = file.match(/^[a-z0-9]+/)[0];
    const page = await open(`${base}/${episode}/?replay=${encodeURIComponent(file)}`);
    await page.waitForFunction(() => Module.qorvExit !== undefined || Module.qorvError);
    const { status, log, error } = await page.evaluate(() => ({ status: Module.qorvExit,
      log: Module.qorvLog.join('\n'), error: Module.qorvError }));
    check(status === 0 && /checkpoints match/.test(log), `replay ${file} in its page: ${error || log.split('\n').pop()}`);
    await page.close();
  }

  // 2. A live session. First a table of our own in the page's storage, as a player's earlier game
  // would have left it.
  const table = 'WEBTEST 987650\nNUMBER2 50000\nNUMBER3 40000\nNUMBER4 30000\nNUMBER5 20000\n';
  const own = '/save/qorv/episode1';
  let page = await open(`${base}/episode1/?frames`);
  await page.click('#start');
  await page.waitForFunction(() => (Module.qorvFrames || 0) > 0);
  // Waits for the write that holds the table, not for one the game had under way.
  await page.evaluate((dir, text) => new Promise((written) => {
    FS.mkdirTree(dir);
    FS.writeFile(dir + '/highscore.txt', text);
    Module.qorvPersist(written);
  }), own, table);
  await page.reload();

  await page.click('#start');
  // The first seconds of sound, before any key: the title's music alone.
  await page.waitForFunction(() => Module.qorvSound && Module.qorvSound.bytes >= 264600);
  const sound = await page.evaluate(() => Module.qorvSound);
  fs.writeFileSync(path.join(out, 'sound-hash'), `${sound.hash.toString(16).padStart(8, '0')}\n`);
  console.log(`sound: first ${sound.bytes} bytes after the first sound hash to ${sound.hash.toString(16)}`);
  const started = await page.evaluate((dir) => FS.readFile(dir + '/highscore.txt', { encoding: 'utf8' }), own);
  check(started === table, 'the page read the table kept in IndexedDB');

  // 3. The canvas against the game's own screenshot (F12) of the title: the screen saved must be the
  // frame the page showed last, pixel for pixel.
  await screenshotShown(page, 'QORV0.bmp', 'the title');

  // Title, main menu, NEW GAME; then play: steer and fire, louder once, pause.
  await press(page, 'Space');
  await frames(page, 60);
  await press(page, 'Space');
  await frames(page, 30);
  await press(page, 'Space');
  await frames(page, 120);
  await page.keyboard.down('Space');
  for (const key of ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown']) await press(page, key, 40);
  await page.keyboard.up('Space');
  await press(page, 'Equal');
  await page.waitForFunction((dir) => {
    try { return /volume/.test(FS.readFile(dir + '/settings.txt', { encoding: 'utf8' })); } catch (e) { return false; }
  }, {}, own);
  await press(page, 'Escape');
  await frames(page, 30);
  await screenshotShown(page, 'QORV1.bmp', 'the pause menu');

  fs.writeFileSync(path.join(out, 'page.png'), await page.screenshot());
  fs.writeFileSync(path.join(out, 'QORV0.bmp'),
                   Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/QORV0.bmp')))));

  // The pause menu's CONTINUE GAME, a little more play, then the window's close button.
  await press(page, 'Space');
  await frames(page, 60);
  await page.evaluate(() => Module.qorvQuit());
  await page.waitForFunction(() => Module.qorvExit !== undefined);
  const ended = await page.evaluate((dir) => ({
    status: Module.qorvExit,
    session: Array.from(FS.readFile(dir + '/last-session.qrp')),
    table: FS.readFile(dir + '/highscore.txt', { encoding: 'utf8' }),
  }), own);
  check(ended.status === 0, `the live session ended with status ${ended.status}`);
  fs.writeFileSync(path.join(out, 'live-session.qrp'), Buffer.from(ended.session));
  check(ended.table === table, 'the table saved at the end is the one read');

  // 4. Reloaded: the player's files are still in the page's IndexedDB (read before the game starts,
  // which begins its new last session at once), and the game starts again.
  await page.reload();
  const kept = await page.evaluate((dir) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/save');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const files = open.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
      const out = {};
      const names = ['highscore.txt', 'settings.txt', 'last-session.qrp'];
      let left = names.length;
      for (const name of names) {
        const get = files.get(dir + '/' + name);
        get.onerror = () => reject(get.error);
        get.onsuccess = () => {
          out[name] = get.result && get.result.contents ? Array.from(get.result.contents) : [];
          if (--left === 0) resolve(out);
        };
      }
    };
  }), own);
  const text = (bytes) => Buffer.from(bytes).toString('utf8');
  const sameSession = Buffer.compare(Buffer.from(kept['last-session.qrp']), Buffer.from(ended.session)) === 0;
  check(text(kept['highscore.txt']) === table && /volume/.test(text(kept['settings.txt'])) && sameSession,
        `the reloaded page keeps the table, the settings and the last session in IndexedDB (session of ` +
        `${kept['last-session.qrp'].length} bytes, ${sameSession ? 'the one played' : 'another'})`);
  await page.click('#start');
  await page.waitForFunction(() => (Module.qorvFrames || 0) > 0);
  await page.close();
} catch (e) {
  failed++;
  console.log(`FAILED: ${e.stack || e}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
