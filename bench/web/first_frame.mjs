// How soon each page shows the game in headless Chromium: from the start of loading to the page's
// load event, and from the click that starts the game (its script, WebAssembly and data loaded then)
// to the first frame on the canvas; the median of five fresh loads each.
// node first_frame.mjs BUILD_WEB   (puppeteer-core found through NODE_PATH)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { serve } from '../../platform/web/serve.mjs';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');
const buildWeb = process.argv[2] || 'build-web';
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qorv-chromium-'));
const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const server = await serve(buildWeb, null);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
try {
  for (const episode of ['episode1', 'ruvo']) {
    const loads = [];
    const firsts = [];
    for (let i = 0; i < 5; i++) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(`${base}/${episode}/`, { waitUntil: 'load' });
      loads.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
      const clicked = await page.evaluate(() => {
        const at = performance.now();
        document.getElementById('start').click();
        return at;
      });
      await page.waitForFunction(() => (window.Module && Module.qorvFrames) > 0, { polling: 'raf', timeout: 60000 });
      firsts.push(await page.evaluate(() => performance.now()) - clicked);
      await context.close();
    }
    console.log(`page ${episode}: loaded in ${median(loads).toFixed(0)} ms, first frame ${median(firsts).toFixed(0)} ms ` +
                `after the click (median of 5; the goal is at most 2000 ms)`);
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
